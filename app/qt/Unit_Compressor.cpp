#include "Unit_Compressor.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>
#include <QStringList>
#include <exception>
#include <filesystem>

#include "CompressorSteps.h"
#include "ui_Unit_Compressor.h"

namespace {

namespace steps = velmar::window;

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// "HTML files (*.html *.htm ...)": Qt's form of a filter. Only "HTML
// files" is shown (HideNameFilterDetails).
template <typename Patterns>
QString HtmlFilesFilter(const Patterns& patterns) {
  QStringList list;
  for (std::string_view pattern : patterns) list << Text(pattern);
  return QStringLiteral("%1 (%2)").arg(Text(steps::kHtmlFilesName), list.join(u' '));
}

// Shown as "All files (*.*)"; it matches names without a dot too, as "*.*"
// does on Windows.
QString AllFilesFilter() { return Text(steps::kAllFilesName) + QStringLiteral(" (*)"); }

// Qt's own dialog, so that it looks the same everywhere and tests can drive
// it. The window owns it; it keeps its folder between uses.
template <typename Patterns>
QFileDialog* MakeDialog(QWidget* window, const char* name, QFileDialog::AcceptMode mode,
                        const Patterns& patterns) {
  auto* dialog = new QFileDialog(window);
  dialog->setObjectName(QLatin1String(name));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(QFileDialog::AnyFile);  // a name that does not exist yet is fine
  dialog->setDefaultSuffix(Text(steps::kDefaultExtension));
  dialog->setNameFilters({HtmlFilesFilter(patterns), AllFilesFilter()});
  return dialog;
}

std::filesystem::path ToPath(const QString& name) {
#ifdef _WIN32
  return std::filesystem::path(name.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

QString FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

// The picture `name` drawn at 16 pixels and, for screens of twice the
// density, at 32: Qt takes the one the screen needs.
QIcon TwoSizes(const QString& name) {
  QIcon icon;
  icon.addFile(QStringLiteral(":/images/%1.xpm").arg(name), QSize(16, 16));
  icon.addFile(QStringLiteral(":/images/%1@2x.xpm").arg(name), QSize(32, 32));
  return icon;
}

// A name longer than its box shows its end, the file's own name; the
// tooltip holds all of it.
void ShowName(QLineEdit* edit, const QString& name) {
  edit->setText(name);
  edit->setCursorPosition(static_cast<int>(name.size()));
}

}  // namespace

// The pictures live in a static library, whose resources are not
// registered unless asked for by name (outside any namespace).
static void LoadPictures() { Q_INIT_RESOURCE(Compressor); }

TCompressor::TCompressor(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TCompressor>()) {
  LoadPictures();
  ui->setupUi(this);
  setFixedSize(305, 130);
  ui->SpeedButton1->setIcon(TwoSizes(QStringLiteral("open")));
  ui->SpeedButton2->setIcon(TwoSizes(QStringLiteral("save")));
  ui->CompressBtn->setIcon(TwoSizes(QStringLiteral("compress")));
  ui->SpeedButton1->setToolTip(Text(steps::kChooseSourceTip));
  ui->SpeedButton1->setAccessibleName(Text(steps::kChooseSourceTip));
  ui->SpeedButton2->setToolTip(Text(steps::kChooseTargetTip));
  ui->SpeedButton2->setAccessibleName(Text(steps::kChooseTargetTip));
  OpenHTMLDialog.dialog =
      MakeDialog(this, "OpenHTMLDialog", QFileDialog::AcceptOpen, steps::kOpenPatterns);
  SaveDialog1.dialog =
      MakeDialog(this, "SaveDialog1", QFileDialog::AcceptSave, steps::kSavePatterns);
  ui->Label1->adjustSize();
  ui->Label2->adjustSize();
  ui->Label3->adjustSize();

  connect(ui->CompressBtn, &QPushButton::clicked, this, &TCompressor::CompressBtnClick);
  connect(ui->SpeedButton1, &QToolButton::clicked, this, &TCompressor::SpeedButton1Click);
  connect(ui->SpeedButton2, &QToolButton::clicked, this, &TCompressor::SpeedButton2Click);

  // The picture buttons take no focus, so the keyboard reaches their
  // dialogs from the boxes beside them: F4 or Alt+Down, as in a box with a
  // browse button. Each box's tooltip shows its whole name.
  const struct {
    QLineEdit* edit;
    void (TCompressor::*choose)();
  } boxes[] = {{ui->Edit1, &TCompressor::SpeedButton1Click},
               {ui->Edit2, &TCompressor::SpeedButton2Click}};
  for (const auto& [edit, choose] : boxes) {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
      auto* shortcut = new QShortcut(keys, edit, nullptr, nullptr, Qt::WidgetShortcut);
      connect(shortcut, &QShortcut::activated, this, choose);
    }
    connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::setToolTip);
  }
  ui->Edit1->setFocus();
}

TCompressor::~TCompressor() = default;

void TCompressor::CompressBtnClick() {
  steps::CompressionResult result;
  try {
    result = steps::CompressFiles(HTMLCompressor, ToPath(ui->Edit1->text()),
                                  ToPath(ui->Edit2->text()), [this] {
                                    SetStatus(steps::kStatusCompressing);
                                    // seen during a long run, before the event loop is back
                                    ui->Label3->repaint();
                                  });
  } catch (const std::exception& error) {
    QMessageBox::critical(this, windowTitle(), QString::fromLocal8Bit(error.what()));
    return;
  }
  if (const auto status = steps::StatusText(result)) {
    SetStatus(*status);
    ui->Label3->setToolTip(Text(steps::StatusToolTip(result)));
  }
}

void TCompressor::OpenWith(const QString& file) {
  const std::filesystem::path source = std::filesystem::absolute(ToPath(file));
  ShowName(ui->Edit1, QDir::toNativeSeparators(FromPath(source)));
  ShowName(ui->Edit2, QDir::toNativeSeparators(FromPath(steps::ProposedTarget(source))));
}

void TCompressor::SpeedButton1Click() { ChooseFile(OpenHTMLDialog, ui->Edit1); }

void TCompressor::SpeedButton2Click() { ChooseFile(SaveDialog1, ui->Edit2); }

void TCompressor::SetStatus(std::string_view text) {
  ui->Label3->setText(Text(text));
  ui->Label3->adjustSize();
}

void TCompressor::ChooseFile(RememberingDialog& chooser, QLineEdit* edit) {
  QFileDialog& dialog = *chooser.dialog;
  dialog.selectNameFilter(chooser.confirmed_filter.isEmpty() ? dialog.nameFilters().first()
                                                             : chooser.confirmed_filter);
  dialog.selectFile(chooser.confirmed_name);
  if (dialog.exec() != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return;
  chooser.confirmed_name = chosen.first();
  chooser.confirmed_filter = dialog.selectedNameFilter();
  ShowName(edit, QDir::toNativeSeparators(chooser.confirmed_name));
}
