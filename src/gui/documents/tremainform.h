#pragma once
// "Rich Editor": a small word processor for one rich or plain text file at a time, and the
// letters the main window asks for. Made at start-up, shown on demand.

#include "documents/spelling.h"
#include "documents/texttools.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSlider;
class QSpinBox;
class QTextEdit;
class QTextCharFormat;

namespace orvika::gui::documents {

class Ruler;

class TReMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TReMainForm(QWidget* parent = nullptr);
    ~TReMainForm() override;

    QTextEdit* editor() const { return m_editor; }
    QString fileName() const { return m_fileName; }
    bool plainText() const { return m_plain; }
    QLabel* statusPanel(int i) const { return m_panels[i]; }
    QAction* action(const QString& objectName) const;
    QComboBox* fontList() const { return m_fontName; }
    QSpinBox* fontSize() const { return m_fontSize; }
    QSlider* opacityBar() const { return m_opacity; }
    Ruler* ruler() const { return m_ruler; }

    // The window title for a file: its name without folder, " - ", the application title.
    static QString TitleFor(const QString& fileName);

    void FileNew();
    // Loads the file (rich text when its upper-cased name holds ".RTF"); false and a message
    // when it cannot be read or is no text at all.
    bool OpenFile(const QString& path);
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    void FilePrint();
    void PrintTo(QPrinter& printer);
    // The save prompt: false when the user cancelled.
    bool CheckSave();
    // Letter composition from the letter buffer (after the save prompt; the text is
    // cleared first). False when cancelled.
    bool ComposeLetter();
    void InsertSignature();
    void ApplyLineTool(core::documents::LineTool tool);
    void PasteColumn();
    void UpdateStatus();
    const core::documents::SpellChecker& spelling() const { return m_spelling; }
    // The suggestions the editor's context menu offers at a document position.
    QStringList SuggestionsAt(int position) const;
    // Replaces the word at the position by `word`.
    void ReplaceWordAt(int position, const QString& word);
    // A dropped file: refused (with a message) when it is a folder, too big or no text.
    bool DropFile(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildActions();
    void setFileName(const QString& name);
    void syncToolBar();
    void mergeFormat(const QTextCharFormat& f);
    bool saveTo(const QString& path, bool plain);
    void applyEdits(const QList<core::documents::LineEdits>& perBlock);

    core::documents::SpellChecker m_spelling;
    QTextEdit* m_editor;
    Ruler* m_ruler;
    QSlider* m_opacity;
    QComboBox* m_fontName;
    QSpinBox* m_fontSize;
    QLabel* m_panels[3];
    QString m_fileName;
    bool m_plain = false;
    QByteArray m_plainEncoding = "UTF-8"; // the encoding a plain file was read in
    bool m_crlf = false;                  // and its line ends
    bool m_commandLineDone = false;
    bool m_syncing = false;
    bool m_shownOnce = false;
};

TReMainForm* RichEditor();
TReMainForm* CreateRichEditor();

// The size of file the editor takes; a dropped file beyond it is refused.
inline constexpr qint64 kMaxEditorFile = 64LL * 1024 * 1024;

} // namespace orvika::gui::documents
