// The application start: the command line, the title, the main window, the
// event loop.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "CompressorSteps.h"
#include "Unit_Compressor.h"

int main(int argc, char** argv) {
  // --help and --version answer without a display.
  std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
  const velmar::window::StartRequest request = velmar::window::ReadStartArguments(arguments);
  if (request.print) {
    std::fputs(request.print->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (request.usage) {
    std::fputs(request.usage->c_str(), stderr);
    return 2;
  }

  QApplication application(argc, argv);
  const QString title = QString::fromUtf8(velmar::window::kCaption.data(),
                                          static_cast<qsizetype>(velmar::window::kCaption.size()));
  QApplication::setApplicationName(title);
  QApplication::setApplicationDisplayName(title);
  QIcon icon(QStringLiteral(":/images/icon.xpm"));
  icon.addFile(QStringLiteral(":/images/icon@2x.xpm"), QSize(64, 64));
  QApplication::setWindowIcon(icon);

  TCompressor Compressor;
  // A file manager's "Open with" names the page to compress.
  if (request.file) Compressor.OpenWith(QFile::decodeName(request.file->string().c_str()));
  Compressor.setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Compressor.size(),
                          QGuiApplication::primaryScreen()->availableGeometry()));
  Compressor.show();
  return application.exec();
}
