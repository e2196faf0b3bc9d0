// TCompressor: the program's one window, on Qt. The user names a source and
// a target file, by typing or through the two file dialogs, and presses
// Compress; the window runs the steps both windows share
// (CompressorSteps.h) and reports on the status line (Label3).

#ifndef VELMAR_APP_QT_UNIT_COMPRESSOR_H_
#define VELMAR_APP_QT_UNIT_COMPRESSOR_H_

#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>

#include "HTMLCompressor.h"

class QFileDialog;
class QLineEdit;

namespace Ui {
class TCompressor;
}

class TCompressor : public QWidget {
  Q_OBJECT

 public:
  explicit TCompressor(QWidget* parent = nullptr);
  ~TCompressor() override;

  // Fills Source File with `file` and Target File with the ".min" name
  // beside it (page.html -> page.min.html): the file a file manager's
  // "Open with" passes.
  void OpenWith(const QString& file);

 private slots:
  void CompressBtnClick();
  void SpeedButton1Click();
  void SpeedButton2Click();

 private:
  // A file dialog that opens with the name and filter last confirmed in it.
  struct RememberingDialog {
    QFileDialog* dialog = nullptr;
    QString confirmed_name;
    QString confirmed_filter;
  };

  void SetStatus(std::string_view text);
  // Shows the dialog; on confirmation puts the chosen name, with its full
  // path, into `edit`'s text and remembers it.
  void ChooseFile(RememberingDialog& chooser, QLineEdit* edit);

  std::unique_ptr<Ui::TCompressor> ui;
  RememberingDialog OpenHTMLDialog;
  velmar::THTMLCompressor HTMLCompressor;
  RememberingDialog SaveDialog1;
};

#endif  // VELMAR_APP_QT_UNIT_COMPRESSOR_H_
