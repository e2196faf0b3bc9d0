// The real window, driven offscreen: boxes typed into, the button clicked
// with the mouse and with Alt+P, the dialogs confirmed and cancelled.

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "Unit_Compressor.h"

// QtTest runs each private slot below as a test, in declaration order, on one instance of this
// class, and feeds each slot ending in _data into the slot of the same name as rows; the static
// helpers above the slots are not run as tests.
class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Widgets are found by their object name, searching all descendants of the window, so a renamed
  // widget stops the whole run through qFatal instead of failing later on a null pointer.
  template <typename T>
  static T* Child(TCompressor& window, const char* name) {
    T* child = window.findChild<T*>(QLatin1String(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
  }
  // Label3 is the status line, which every run of the button rewrites.
  static QString Status(TCompressor& window) { return Child<QLabel>(window, "Label3")->text(); }
  static void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    // QVERIFY returns from WriteFile alone, so a failed open is recorded while the calling test
    // goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray ReadFile(const QString& name) {
    QFile file(name);
    // The "<missing>" marker keeps an absent file from reading as an empty one, which
    // FailuresSayWhatFailedAndWhy expects for an empty source.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Clicks `button` and, once its dialog is up, hands the dialog to `act`.
  static void WithDialog(TCompressor& window, const char* button, const char* dialog,
                         const std::function<void(QFileDialog&)>& act) {
    // The dialog is looked up before the click because the click blocks until it closes; only the
    // timer can reach it meanwhile.
    QFileDialog* file_dialog = Child<QFileDialog>(window, dialog);
    QTimer poll;
    poll.setInterval(10);
    int seen = 0;  // ticks the dialog has been up: act once its own loop runs
    // With the short-circuit, seen counts only ticks on which the dialog is visible: at 10 ms per
    // tick, act runs on the third visible tick, about 30 ms after the dialog appears.
    QObject::connect(&poll, &QTimer::timeout, file_dialog, [&poll, &seen, file_dialog, act] {
      if (!file_dialog->isVisible() || ++seen < 3) return;
      poll.stop();
      act(*file_dialog);
    });
    poll.start();
    QTest::mouseClick(Child<QToolButton>(window, button), Qt::LeftButton);
    // act must close the dialog; the click returns only after that, and the dialog must then be
    // hidden.
    QVERIFY(!file_dialog->isVisible());
  }
  // The dialog's file name box.
  static QLineEdit* NameBox(QFileDialog& dialog) {
    // That object name belongs to the widget-based dialog, which DialogsAsDesigned checks is the
    // one in use.
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  }
  // Types `name` into the dialog's name box and confirms, as a user would.
  static void Confirm(QFileDialog& dialog, const QString& name) {
    NameBox(dialog)->setText(name);
    // QFileDialog's accept is not public, so it is reached through QDialog; the virtual call still
    // runs the file dialog's override, which also adds the default suffix (see "out" becoming
    // "out.htm").
    static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept, which checks the name
  }
  // Works on a hidden window too; the tests read the status right after the click, so the
  // compressing happens within the click's handling.
  void Compress(TCompressor& window, const QString& source, const QString& target) {
    Child<QLineEdit>(window, "Edit1")->setText(source);
    Child<QLineEdit>(window, "Edit2")->setText(target);
    QTest::mouseClick(Child<QPushButton>(window, "CompressBtn"), Qt::LeftButton);
  }

  // One folder serves every slot and data row, so files stay between tests; a test that checks a
  // file is absent relies on no other test writing that name.
  QTemporaryDir folder_;

 private slots:
  void WindowAsDesigned() {
    TCompressor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmar HTML Compressor"));
    QCOMPARE(window.size(), QSize(305, 130));
    // Equal minimum and maximum sizes make the window fixed at 305 by 130.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(Child<QLabel>(window, "Label1")->text(), QStringLiteral("Source File:"));
    QCOMPARE(Child<QLabel>(window, "Label2")->text(), QStringLiteral("Target File:"));
    QCOMPARE(Status(window), QStringLiteral("Please select input- and output file!"));
    auto* button = Child<QPushButton>(window, "CompressBtn");
    // The ampersand makes P the mnemonic, which AltPPressesTheButtonFromAnyBox presses.
    QCOMPARE(button->text(), QStringLiteral("Com&press"));
    QCOMPARE(button->geometry(), QRect(106, 106, 85, 23));
    QCOMPARE(Child<QLineEdit>(window, "Edit1")->geometry(), QRect(8, 24, 265, 21));
    QCOMPARE(Child<QToolButton>(window, "SpeedButton2")->geometry(), QRect(280, 64, 23, 22));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(!button->icon().isNull());
    const struct {
      const char* name;
      const char* help;
    } picture_buttons[] = {{"SpeedButton1", "Choose the source file (F4)"},
                           {"SpeedButton2", "Choose the target file (F4)"}};
    for (const auto& [name, help] : picture_buttons) {
      auto* picture = Child<QToolButton>(window, name);
      // No focus policy keeps the picture buttons out of the tab cycle checked below.
      QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
      QVERIFY(picture->autoRaise());
      QCOMPARE(picture->toolTip(), QLatin1String(help));
      QCOMPARE(picture->accessibleName(), QLatin1String(help));
      // Drawn at 16 pixels and at 32 for screens of twice the density.
      QCOMPARE(picture->icon().availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    }
    QCOMPARE(button->icon().availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    // Edit1 must hold the focus as soon as the window is shown, before any key is pressed.
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(window, "Edit1"));
    // Tab order: CompressBtn, Edit1, Edit2, and round again.
    button->setFocus();
    // The Tab key is sent to the window and handled by the widget that has the focus.
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(window, "Edit1"));
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(window, "Edit2"));
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
  }

  void DialogsAsDesigned() {
    TCompressor window;
    const QStringList open = Child<QFileDialog>(window, "OpenHTMLDialog")->nameFilters();
    const QStringList save = Child<QFileDialog>(window, "SaveDialog1")->nameFilters();
    QCOMPARE(open.size(), 2);
    // startsWith leaves room for text after the part checked; the combo box items below show what
    // the user reads once the patterns are hidden.
    QVERIFY(open[0].startsWith(
        QStringLiteral("HTML files (*.html *.htm *.shtml *.chtml *.asp "
                       "*.cfm *.dhtml *.dhtm *.phtml *.phtm *.ephtml *.ephtm)")));
    // The save list starts with *.htm, matching the default suffix htm.
    QVERIFY(save[0].startsWith(QStringLiteral("HTML files (*.htm *.html ")));
    QVERIFY(open[1].startsWith(QStringLiteral("All files (*.*)")));
    for (const char* name : {"OpenHTMLDialog", "SaveDialog1"}) {
      auto* dialog = Child<QFileDialog>(window, name);
      QCOMPARE(dialog->defaultSuffix(), QStringLiteral("htm"));
      // The widget-based dialog is what lets NameBox and the filter box be found by name.
      QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
      QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
      // AnyFile lets even the open dialog confirm a name that does not exist.
      QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
      // What the user reads in the filter box.
      auto* shown = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(shown != nullptr);
      QCOMPARE(shown->count(), 2);
      QCOMPARE(shown->itemText(0), QStringLiteral("HTML files"));
      QCOMPARE(shown->itemText(1), QStringLiteral("All files (*.*)"));
    }
    // Only the save dialog is checked for this: it overwrites an existing target without asking.
    QVERIFY(
        Child<QFileDialog>(window, "SaveDialog1")->testOption(QFileDialog::DontConfirmOverwrite));
  }

  void EmptyBoxChangesNothing_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("both empty") << ""
                                << "";
    QTest::newRow("no target") << "in.html"
                               << "";
    QTest::newRow("no source") << ""
                               << "out.html";
  }
  // An empty row stays empty and any other name is put in the folder, so a run with a real source
  // and no target is tried too.
  void EmptyBoxChangesNothing() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    WriteFile(folder_.filePath("in.html"), "a  b");
    TCompressor window;
    Compress(window, source.isEmpty() ? source : folder_.filePath(source),
             target.isEmpty() ? target : folder_.filePath(target));
    QCOMPARE(Status(window), QStringLiteral("Please select input- and output file!"));
    // No data row names out.html as target without a source, so its absence proves nothing was
    // written.
    QVERIFY(!QFile::exists(folder_.filePath("out.html")));
  }

  void GoodRunWritesTheTarget() {
    WriteFile(folder_.filePath("page.html"),
              "<p align=\"center\">\r\n  <strong>Hi</strong></p>\r\n");
    TCompressor window;
    Compress(window, folder_.filePath("page.html"), folder_.filePath("page.min.html"));
    QCOMPARE(Status(window), QStringLiteral("Compressing done..."));
    // The 47 source bytes become 27: the CR LF and indent before <strong> collapse to one space
    // and the trailing CR LF goes; (27 - 47) / 47 is -42.55%, shown as -42.6%.
    QCOMPARE(ReadFile(folder_.filePath("page.min.html")),
             QByteArray("<center> <b>Hi</b></center>"));
    // The status line's tooltip gives the saving; its text stays as it was.
    QCOMPARE(Child<QLabel>(window, "Label3")->toolTip(), QStringLiteral("47 -> 27 bytes, -42.6%"));
  }

  void OpenWithFillsBothBoxes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("target");
    QTest::newRow("html") << "page.html"
                          << "page.min.html";
    QTest::newRow("two dots") << "my.page.htm"
                              << "my.page.min.htm";
    QTest::newRow("no extension") << "README"
                                  << "README.min.html";
  }
  // The rows show ".min" going before the last extension only ("my.page.htm" gives
  // "my.page.min.htm"), and ".min.html" being appended when there is none; the files need not
  // exist.
  void OpenWithFillsBothBoxes() {
    QFETCH(QString, file);
    QFETCH(QString, target);
    TCompressor window;
    window.OpenWith(folder_.filePath(file));
    // Both boxes show the path with the platform's separators, not as passed in.
    QCOMPARE(Child<QLineEdit>(window, "Edit1")->text(),
             QDir::toNativeSeparators(folder_.filePath(file)));
    QCOMPARE(Child<QLineEdit>(window, "Edit2")->text(),
             QDir::toNativeSeparators(folder_.filePath(target)));
  }

  void AltPPressesTheButtonFromAnyBox() {
    WriteFile(folder_.filePath("alt.html"), "a   b");
    TCompressor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* button = Child<QPushButton>(window, "CompressBtn");
    Child<QLineEdit>(window, "Edit1")->setText(folder_.filePath("alt.html"));
    Child<QLineEdit>(window, "Edit2")->setText(folder_.filePath("alt.min.html"));
    Child<QLineEdit>(window, "Edit2")->setFocus();
    QCOMPARE(button->shortcut(), QKeySequence(QStringLiteral("Alt+P")));  // from "Com&press"
    // The key goes to Edit2, not the button, so the shortcut must work from a box that has the
    // focus.
    QTest::keyClick(Child<QLineEdit>(window, "Edit2"), Qt::Key_P, Qt::AltModifier);
    // A button pressed by its shortcut shows itself down, then clicks.
    QTRY_COMPARE(Status(window), QStringLiteral("Compressing done..."));
    QCOMPARE(ReadFile(folder_.filePath("alt.min.html")), QByteArray("a b"));
    // Pressing the button by its shortcut does not take the focus from the box.
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(window, "Edit2"));
  }

  void EnterAndEscapeDoNothing() {
    WriteFile(folder_.filePath("keys.html"), "x");
    TCompressor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Child<QLineEdit>(window, "Edit1")->setText(folder_.filePath("keys.html"));
    Child<QLineEdit>(window, "Edit2")->setText(folder_.filePath("keys.min.html"));
    for (QWidget* widget : {static_cast<QWidget*>(Child<QLineEdit>(window, "Edit1")),
                            static_cast<QWidget*>(Child<QLineEdit>(window, "Edit2"))}) {
      widget->setFocus();
      // Neither key may press the button or close the window: no file appears and the window stays
      // shown.
      QTest::keyClick(widget, Qt::Key_Return);
      QTest::keyClick(widget, Qt::Key_Escape);
    }
    QVERIFY(window.isVisible());
    QVERIFY(!QFile::exists(folder_.filePath("keys.min.html")));
  }

  void FailuresSayWhatFailedAndWhy() {
    WriteFile(folder_.filePath("ok.html"), "x  y");
    WriteFile(folder_.filePath("empty.html"), "");
    // One window serves the whole sequence, so each run must replace what the run before left in
    // the tooltip.
    TCompressor window;
    auto* status = Child<QLabel>(window, "Label3");
    Compress(window, folder_.filePath("ok.html"), folder_.filePath("t0.html"));
    // "x  y" is 4 bytes and "x y" 3: -1 / 4 is -25.0%.
    QCOMPARE(status->toolTip(), QStringLiteral("4 -> 3 bytes, -25.0%"));

    // The tooltip gives the system's reason, not the last run's saving.
    Compress(window, folder_.filePath("missing.html"), folder_.filePath("t1.html"));
    QCOMPARE(Status(window), QStringLiteral("Source file could not be read!"));
    QCOMPARE(status->toolTip(), QStringLiteral("No such file or directory"));
    QVERIFY(!QFile::exists(folder_.filePath("t1.html")));

    // The subfolder does not exist, so the target cannot be opened for writing.
    Compress(window, folder_.filePath("ok.html"), folder_.filePath("nowhere/t2.html"));
    QCOMPARE(Status(window), QStringLiteral("Target file could not be written!"));
    QCOMPARE(status->toolTip(), QStringLiteral("No such file or directory"));

    Compress(window, folder_.filePath("empty.html"), folder_.filePath("t3.html"));
    QCOMPARE(Status(window), QStringLiteral("Compressing done..."));
    // An empty source is a success and gives an empty target, not a read failure.
    QCOMPARE(ReadFile(folder_.filePath("t3.html")), QByteArray());
  }

  // F4 and Alt+Down open the dialog of the box that has the focus, as in a
  // box with a browse button; the picture buttons stay out of the tab order.
  void KeysOpenTheDialogOfTheFocusedBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("dialog");
    // Keys and modifiers are stored as int so the table can hold them; they are cast back when the
    // key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F4 in Source File") << "Edit1"
                                       << "OpenHTMLDialog" << int(Qt::Key_F4) << 0;
    QTest::newRow("Alt+Down in Source File")
        << "Edit1"
        << "OpenHTMLDialog" << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("F4 in Target File") << "Edit2"
                                       << "SaveDialog1" << int(Qt::Key_F4) << 0;
    QTest::newRow("Alt+Down in Target File")
        << "Edit2"
        << "SaveDialog1" << int(Qt::Key_Down) << int(Qt::AltModifier);
  }
  void KeysOpenTheDialogOfTheFocusedBox() {
    QFETCH(QString, box);
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TCompressor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* edit = Child<QLineEdit>(window, box.toLatin1().constData());
    edit->setFocus();
    QFileDialog* file_dialog = Child<QFileDialog>(window, dialog.toLatin1().constData());
    const QString chosen = folder_.filePath("by-key.html");
    bool opened = false;
    // The timer is tied to the dialog, which dies with the window at the end, so if no dialog ever
    // opens the callback cannot run on stale locals later.
    QTimer::singleShot(50, file_dialog, [&] {
      opened = file_dialog->isVisible();
      Confirm(*file_dialog, chosen);
    });
    // keyClick returns only after the dialog the key opened has been confirmed by the timer.
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(opened);
    QCOMPARE(edit->text(), QDir::toNativeSeparators(chosen));
  }

  // A long name shows its end (the file's own name) and the box's tooltip
  // all of it.
  void LongNamesShowTheirEnd() {
    // The two 60-character folders are never created; only the length of the name matters.
    const QString deep = folder_.filePath(QString(60, u'd') + QStringLiteral("/") +
                                          QString(60, u'e') + QStringLiteral("/page.html"));
    TCompressor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.OpenWith(deep);
    for (const char* name : {"Edit1", "Edit2"}) {
      auto* edit = Child<QLineEdit>(window, name);
      // The cursor at the end makes the box show the end of the name, where the file's own name
      // is.
      QCOMPARE(edit->cursorPosition(), static_cast<int>(edit->text().size()));
      QCOMPARE(edit->toolTip(), edit->text());
    }
    QVERIFY(Child<QLineEdit>(window, "Edit2")->text().endsWith(QStringLiteral("page.min.html")));
  }

  void DialogsFillTheirBoxAndRememberTheirName() {
    const QString chosen = folder_.filePath("chosen.html");
    TCompressor window;
    auto* edit1 = Child<QLineEdit>(window, "Edit1");
    edit1->setText(QStringLiteral("typed.html"));
    // Rejecting the dialog must leave the typed text in the box.
    WithDialog(window, "SpeedButton1", "OpenHTMLDialog", [](QFileDialog& d) { d.reject(); });
    QCOMPARE(edit1->text(), QStringLiteral("typed.html"));

    WithDialog(window, "SpeedButton1", "OpenHTMLDialog",
               [&](QFileDialog& d) { Confirm(d, chosen); });
    QCOMPARE(edit1->text(), QDir::toNativeSeparators(chosen));

    // Opened again after the box was typed over: the dialog shows its own
    // last confirmed name.
    edit1->setText(QStringLiteral("other.html"));
    QString shown;
    WithDialog(window, "SpeedButton1", "OpenHTMLDialog", [&](QFileDialog& d) {
      // The dialog's directory and name box together give the name it will show, which must be its
      // last confirmed one, not the box's text.
      shown = QDir(d.directory()).filePath(NameBox(d)->text());
      d.reject();
    });
    QCOMPARE(shown, chosen);
    QCOMPARE(edit1->text(), QStringLiteral("other.html"));

    auto* edit2 = Child<QLineEdit>(window, "Edit2");
    WithDialog(window, "SpeedButton2", "SaveDialog1",
               [&](QFileDialog& d) { Confirm(d, folder_.filePath("out")); });
    // The typed "out" has no extension, so the save dialog adds its default suffix.
    QCOMPARE(edit2->text(), QDir::toNativeSeparators(folder_.filePath("out.htm")));
  }
};

// The moc include is needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
