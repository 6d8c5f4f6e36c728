/*
 * Runs a text editor window for RTF and plain text around a single QTextEdit. New, open, drop,
 * letter and close ask through CheckSave() before the text is replaced, and OpenFile() and
 * saveTo() convert between bytes and document. What loading learns about a plain file stays in
 * m_plain, m_plainEncoding and m_crlf until it is saved. The line tools compute edits per block,
 * which applyEdits() writes as one undo step. syncToolBar() and UpdateStatus() show the state at
 * the caret, and they find their actions by object name, so buildActions() must run first.
 */
#include "tremainform.h"

#include "documents/letter.h"
#include "documents/rtf.h"
#include "environment/dialogs.h"
#include "environment/environment.h"
#include "foundation/atomicfile.h"
#include "foundation/codec.h"
#include "foundation/ui.h"
#include "placement.h"
#include "ruler.h"
#include "settings/settings.h"
#include "spellhighlighter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvika::gui::documents {

namespace cd = orvika::core::documents;
namespace cs = orvika::core::settings;
namespace ce = orvika::core::environment;
namespace fd = orvika::core::foundation;

namespace {
// Doubles as the marker for a text without a file: FileSave() compares the name with it and turns
// to FileSaveAs().
const QString kUntitled = QStringLiteral("Uten tittel");
// Restoring and saving the window's placement must use this same key.
constexpr const char* kPlacement = "RE";
// The shared editor, or null while there is none. CreateRichEditor() sets it and the destructor
// clears it.
TReMainForm* g_editor = nullptr;

QString applicationTitle() {
    return QStringLiteral("Rich Editor");
}
} // namespace

// May return null, as it makes no window itself.
TReMainForm* RichEditor() {
    return g_editor;
}

// Later calls return the same window. It is made without a parent, so no parent deletes it; once
// it is destroyed, the next call makes a new one.
TReMainForm* CreateRichEditor() {
    if (!g_editor)
        g_editor = new TReMainForm;
    return g_editor;
}

// The folder is dropped: "C:/docs/brev.rtf" gives "brev.rtf - Rich Editor". Both parts go into one
// arg() call, so a "%2" inside a file name is not taken for a placeholder.
QString TReMainForm::TitleFor(const QString& fileName) {
    return QStringLiteral("%1 - %2").arg(QFileInfo(fileName).fileName(), applicationTitle());
}

TReMainForm::TReMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TReMainForm"));
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setAcceptRichText(true);
    // The Tab key types a tab instead of moving to the next widget.
    m_editor->setTabChangesFocus(false);
    m_editor->setLineWrapMode(QTextEdit::WidgetWidth);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setAcceptDrops(false); // files dropped go to the window
    // Lets eventFilter() hand drags and drops that reach the text area to the window's own
    // handlers.
    m_editor->viewport()->installEventFilter(this);
    QFont font(QStringLiteral("Arial"));
    // A font set in pixels reports a pointSize() of -1, which syncToolBar() has to convert.
    font.setPixelSize(13);
    m_editor->document()->setDefaultFont(font);
    m_editor->setFont(font);
    // The highlighter shares m_spelling with SuggestionsAt(), so the marks and the menu judge
    // words by the same checker.
    new SpellHighlighter(m_spelling, m_editor->document());
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu* menu = m_editor->createStandardContextMenu(p);
        // The word is found from the mouse position, so a right click works without moving the
        // caret there first.
        const int pos = m_editor->cursorForPosition(p).position();
        const QStringList words = SuggestionsAt(pos);
        if (!words.isEmpty()) {
            // Suggestions go above the first standard entry, in their own order. With an empty
            // menu the null pointer makes insertAction() append.
            QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
            for (const QString& w : words) {
                QAction* a = new QAction(w, menu);
                connect(a, &QAction::triggered, this, [this, pos, w] { ReplaceWordAt(pos, w); });
                menu->insertAction(first, a);
            }
            menu->insertSeparator(first);
        }
        menu->exec(m_editor->viewport()->mapToGlobal(p));
        // The caller owns the standard menu. exec() has returned by now, and the suggestion
        // actions go with the menu as its children.
        delete menu;
    });
    m_ruler = new Ruler(this);
    m_opacity = new QSlider(Qt::Vertical, this);
    m_opacity->setObjectName(QStringLiteral("Gjennomsiktighet"));
    // Starting at 1 keeps the window from becoming fully transparent. 255 gives an opacity of 1.0
    // and 128 about 0.5.
    m_opacity->setRange(1, 255);
    m_opacity->setValue(255);
    m_opacity->setInvertedAppearance(false);
    m_opacity->setToolTip(QStringLiteral("Gjennomsiktighet"));
    connect(m_opacity, &QSlider::valueChanged, this,
            [this](int v) { setWindowOpacity(v / 255.0); });

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_editor, 1);
    row->addWidget(m_opacity);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_ruler);
    column->addLayout(row, 1);
    setCentralWidget(central);

    const int widths[3] = {120, 60, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        // The caret panel fits its text in this font (the designed 120 pixels cut it).
        const int need =
            i == 0
                ? fontMetrics().horizontalAdvance(QStringLiteral("Linje: 9999   kolonne: 9999")) + 8
                : 0;
        // A fixed width keeps the panels in place while the caret numbers change.
        m_panels[i]->setFixedWidth(std::max(widths[i], need));
        if (i == 1)
            m_panels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(m_panels[i]);
    }

    m_fontName = new QComboBox(this);
    m_fontName->setObjectName(QStringLiteral("Fontnavn"));
    m_fontName->setToolTip(QStringLiteral("Fontnavn"));
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_fontName->addItems(families);
    m_fontName->setMinimumContentsLength(14);
    m_fontSize = new QSpinBox(this);
    m_fontSize->setObjectName(QStringLiteral("Fontstorrelse"));
    m_fontSize->setRange(4, 400);
    m_fontSize->setValue(10);
    m_fontSize->setToolTip(QStringLiteral("Fontstørrelse"));

    // Needs the editor and the two font widgets to exist, as it connects to the one and puts the
    // others on the toolbar.
    buildActions();
    // The ruler gives the start of the first line and the offset of the other lines from it, while
    // Qt wants the margin of the other lines and a relative first line. With first 20 and left 30
    // the margin becomes 50 and the text indent -30, so the first line starts at 20 and the rest
    // at 50. syncToolBar() does the reverse.
    m_ruler->indentsChanged = [this](const Indents& i) {
        QTextBlockFormat f;
        f.setLeftMargin(std::max(0, i.first + i.left));
        f.setTextIndent(-i.left);
        f.setRightMargin(std::max(0, i.right));
        m_editor->textCursor().mergeBlockFormat(f);
    };
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, [this] {
        syncToolBar();
        UpdateStatus();
    });
    // The format can change without the caret moving, for example when bold is switched on before
    // typing.
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, [this] { syncToolBar(); });
    connect(m_editor, &QTextEdit::selectionChanged, this, [this] { UpdateStatus(); });
    connect(m_editor->document(), &QTextDocument::modificationChanged, this,
            [this] { UpdateStatus(); });
    connect(m_editor->document(), &QTextDocument::undoAvailable, this, [this] { UpdateStatus(); });
    // Whether pasting is possible depends on the clipboard, which other programs change too.
    if (QClipboard* c = QGuiApplication::clipboard())
        connect(c, &QClipboard::dataChanged, this, [this] { UpdateStatus(); });
    connect(m_fontName, &QComboBox::textActivated, this, [this](const QString& family) {
        if (m_syncing)
            return;
        QTextCharFormat f;
        f.setFontFamilies({family});
        mergeFormat(f);
    });
    // valueChanged is also sent when syncToolBar() sets the number. Without the m_syncing test,
    // moving the caret would write a size back into the text.
    connect(m_fontSize, qOverload<int>(&QSpinBox::valueChanged), this, [this](int size) {
        if (m_syncing)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeFormat(f);
    });
    setAcceptDrops(true);
    setFileName(kUntitled);
    resize(720, 520);
    syncToolBar();
    UpdateStatus();
}

// Another instance, made without CreateRichEditor(), must not clear the shared pointer when it
// goes.
TReMainForm::~TReMainForm() {
    if (g_editor == this)
        g_editor = nullptr;
}

// Gives null for an unknown name. syncToolBar() and UpdateStatus() use the result unchecked, so a
// name changed in buildActions() must be changed there as well.
QAction* TReMainForm::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

// Creates the actions as children of the window, which is what lets action() find them. Menus and
// toolbar share the same objects, so a state set once shows in both places.
void TReMainForm::buildActions() {
    // The theme's icon is preferred; the style's standard icon stands in where the theme has none.
    auto icon = [this](const char* theme, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(theme), style()->standardIcon(fallback));
    };
    // The status tip is the menu text without its accelerator mark: "Å&pne..." becomes "Åpne...".
    auto make = [this](const QString& text, const char* name, QKeySequence key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        QString tip = text;
        tip.remove(QLatin1Char('&'));
        a->setStatusTip(tip);
        return a;
    };
    QMenu* fil = menuBar()->addMenu(QStringLiteral("&Fil"));
    QAction* ny = make(QStringLiteral("&Ny"), "FileNew", QKeySequence(Qt::CTRL | Qt::Key_N));
    QAction* open =
        make(QStringLiteral("Å&pne..."), "FileOpen", QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save = make(QStringLiteral("&Lagre"), "FileSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs = make(QStringLiteral("Lagre &Som..."), "FileSaveAs");
    QAction* print =
        make(QStringLiteral("&Utskrift"), "FilePrint", QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* quit = make(QStringLiteral("&Avslutt"), "FileExit", QKeySequence(Qt::ALT | Qt::Key_X));
    open->setIcon(icon("document-open", QStyle::SP_DialogOpenButton));
    save->setIcon(icon("document-save", QStyle::SP_DialogSaveButton));
    print->setIcon(icon("document-print", QStyle::SP_FileIcon));
    fil->addActions({ny, open, save, saveAs, print});
    fil->addSeparator();
    fil->addAction(quit);
    // FileNew() discards the text without asking, so the question has to come first.
    connect(ny, &QAction::triggered, this, [this] {
        if (CheckSave())
            FileNew();
    });
    connect(open, &QAction::triggered, this, [this] { FileOpen(); });
    connect(save, &QAction::triggered, this, [this] { FileSave(); });
    connect(saveAs, &QAction::triggered, this, [this] { FileSaveAs(); });
    connect(print, &QAction::triggered, this, [this] { FilePrint(); });
    // Goes through close(), so closeEvent() asks about unsaved changes here too.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* rediger = menuBar()->addMenu(QStringLiteral("&Rediger"));
    QAction* undo = make(QStringLiteral("&Angre"), "EditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* cut = make(QStringLiteral("Ku&tt"), "EditCut", QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* copy = make(QStringLiteral("&Kopier"), "EditCopy", QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste =
        make(QStringLiteral("&Lim inn"), "EditPaste", QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* column = make(QStringLiteral("Lim inn kolonne"), "EditPasteColumn");
    QAction* fontItem = make(QStringLiteral("&Font..."), "EditFont");
    undo->setIcon(icon("edit-undo", QStyle::SP_ArrowBack));
    cut->setIcon(icon("edit-cut", QStyle::SP_DialogDiscardButton));
    copy->setIcon(icon("edit-copy", QStyle::SP_FileDialogDetailedView));
    paste->setIcon(icon("edit-paste", QStyle::SP_DialogApplyButton));
    rediger->addActions({undo});
    rediger->addSeparator();
    rediger->addActions({cut, copy, paste, column});
    rediger->addSeparator();
    rediger->addAction(fontItem);
    connect(undo, &QAction::triggered, m_editor, &QTextEdit::undo);
    connect(cut, &QAction::triggered, m_editor, &QTextEdit::cut);
    connect(copy, &QAction::triggered, m_editor, &QTextEdit::copy);
    connect(paste, &QAction::triggered, m_editor, &QTextEdit::paste);
    connect(column, &QAction::triggered, this, [this] { PasteColumn(); });
    // The dialog returns a complete font, so its family, size and style all replace those of the
    // selection, not just what the user changed.
    connect(fontItem, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_editor->currentFont(), this);
        if (ok) {
            QTextCharFormat cf;
            cf.setFont(f);
            mergeFormat(cf);
        }
    });

    QMenu* settInn = menuBar()->addMenu(QStringLiteral("&Sett inn"));
    QAction* sign = make(QStringLiteral("&Underskrift"), "InsertSignature");
    settInn->addAction(sign);
    connect(sign, &QAction::triggered, this, [this] { InsertSignature(); });

    using T = cd::LineTool;
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Verktøy"));
    // The inner lambda copies t, because it runs long after this function's locals are gone.
    auto tool = [&](QMenu* menu, const QString& text, const char* name, T t) {
        QAction* a = make(text, name);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, t] { ApplyLineTool(t); });
    };
    tool(tools, QStringLiteral("STORE tegn"), "ToolUpper", T::Upper);
    tool(tools, QStringLiteral("små tegn"), "ToolLower", T::Lower);
    tool(tools, QStringLiteral("Første Tegn Stor"), "ToolFirstCapitals", T::FirstCapitals);
    tool(tools, QStringLiteral("Ordne Apple ÆØÅ"), "ToolApple", T::AppleLetters);
    QMenu* fjern = tools->addMenu(QStringLiteral("Fjern"));
    tool(fjern, QStringLiteral("Fjern doble blanke"), "ToolDoubleBlanks", T::RemoveDoubleBlanks);
    tool(fjern, QStringLiteral("Fjern TAB"), "ToolRemoveTabs", T::RemoveTabs);
    tool(fjern, QStringLiteral("Linjenummer"), "ToolRemoveNumbers", T::RemoveLineNumber);
    QMenu* inn = tools->addMenu(QStringLiteral("Sett inn"));
    QMenu* tab = inn->addMenu(QStringLiteral("TAB"));
    tool(tab, QStringLiteral("Første blanke"), "ToolFirstBlankTab", T::FirstBlankToTab);
    tool(inn, QStringLiteral("Linjenummer"), "ToolAddNumbers", T::AddLineNumber);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = make(QStringLiteral("&Om ..."), "HelpAbout");
    help->addAction(about);
    connect(about, &QAction::triggered, this, [] { fd::ui().showAbout(true); });

    QAction* bold = make(QStringLiteral("Fet"), "FormatBold", QKeySequence(Qt::CTRL | Qt::Key_B));
    QAction* italic =
        make(QStringLiteral("Kursiv"), "FormatItalic", QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* underline =
        make(QStringLiteral("Understreket"), "FormatUnderline", QKeySequence(Qt::CTRL | Qt::Key_U));
    bold->setIcon(icon("format-text-bold", QStyle::SP_TitleBarShadeButton));
    italic->setIcon(icon("format-text-italic", QStyle::SP_TitleBarUnshadeButton));
    underline->setIcon(icon("format-text-underline", QStyle::SP_ToolBarHorizontalExtensionButton));
    for (QAction* a : {bold, italic, underline})
        a->setCheckable(true);
    connect(bold, &QAction::triggered, this, [this](bool on) {
        if (m_syncing)
            return;
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    connect(italic, &QAction::triggered, this, [this](bool on) {
        if (m_syncing)
            return;
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    connect(underline, &QAction::triggered, this, [this](bool on) {
        if (m_syncing)
            return;
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    // The group is exclusive, so checking one alignment unchecks the one before it.
    auto* aligns = new QActionGroup(this);
    struct A {
        const char* text;
        const char* name;
        const char* theme;
        Qt::Alignment align;
    };
    QList<QAction*> alignActions;
    for (const A& a : {A{"Venstre", "AlignLeft", "format-justify-left", Qt::AlignLeft},
                       A{"Midtstilt", "AlignCenter", "format-justify-center", Qt::AlignHCenter},
                       A{"Høyre", "AlignRight", "format-justify-right", Qt::AlignRight}}) {
        // "Høyre" is not plain ASCII, so the text must be read as UTF-8.
        QAction* act = make(QString::fromUtf8(a.text), a.name);
        act->setCheckable(true);
        act->setIcon(icon(a.theme, QStyle::SP_ArrowRight));
        aligns->addAction(act);
        alignActions << act;
        const Qt::Alignment al = a.align;
        connect(act, &QAction::triggered, this, [this, al] {
            if (!m_syncing)
                m_editor->setAlignment(al);
        });
    }
    QAction* bullets = make(QStringLiteral("Punktliste"), "FormatBullets");
    bullets->setCheckable(true);
    bullets->setIcon(icon("format-list-unordered", QStyle::SP_FileDialogListView));
    connect(bullets, &QAction::triggered, this, [this](bool on) {
        if (m_syncing)
            return;
        QTextCursor c = m_editor->textCursor();
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList* l = c.currentList()) {
            // The block at the caret leaves the list, the other items stay. The format is read
            // after remove(), so the link to the list is not written back, and the indent is set
            // to 0 to bring the paragraph back to the margin.
            l->remove(c.block());
            QTextBlockFormat f = c.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    });

    QToolBar* bar = addToolBar(QStringLiteral("Verktøylinje"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->addActions({open, save, print});
    bar->addSeparator();
    bar->addActions({undo, cut, copy, paste});
    bar->addSeparator();
    bar->addWidget(m_fontName);
    bar->addWidget(m_fontSize);
    bar->addActions({bold, italic, underline});
    bar->addSeparator();
    bar->addActions(alignActions);
    bar->addSeparator();
    bar->addAction(bullets);
}

// Changes just the properties set in f, so making a selection bold keeps its different fonts and
// sizes. Without a selection the format applies to what is typed next. Focus returns to the text
// so that typing can go on after a toolbar choice.
void TReMainForm::mergeFormat(const QTextCharFormat& f) {
    QTextCursor c = m_editor->textCursor();
    if (c.hasSelection())
        c.mergeCharFormat(f);
    m_editor->mergeCurrentCharFormat(f);
    m_editor->setFocus();
}

// Copies the formatting at the caret to the toolbar and the ruler. m_syncing stays set throughout,
// so the handlers do not take these updates for choices made by the user.
void TReMainForm::syncToolBar() {
    m_syncing = true;
    const QTextCharFormat f = m_editor->currentCharFormat();
    const QFont font = f.font();
    action(QStringLiteral("FormatBold"))->setChecked(font.bold());
    action(QStringLiteral("FormatItalic"))->setChecked(font.italic());
    action(QStringLiteral("FormatUnderline"))->setChecked(font.underline());
    // A size in pixels is turned into points at 96 dots per inch: 13 pixels give 13 * 3 / 4 = 9 in
    // whole numbers. The lower limit of 1 keeps a tiny font from giving 0.
    const int size =
        font.pointSize() > 0 ? font.pointSize() : std::max(1, font.pixelSize() * 3 / 4);
    m_fontSize->setValue(size);
    // "Arial" may stand for a metric twin: the list shows the family actually used.
    int i = m_fontName->findText(font.family(), Qt::MatchFixedString);
    if (i < 0)
        i = m_fontName->findText(QFontInfo(font).family(), Qt::MatchFixedString);
    // When neither name is in the list, the box keeps its earlier entry.
    if (i >= 0)
        m_fontName->setCurrentIndex(i);
    const Qt::Alignment a = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    // Whatever is neither centred nor right counts as left, justified text included.
    action(QStringLiteral("AlignLeft"))->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    action(QStringLiteral("AlignCenter"))->setChecked(a & Qt::AlignHCenter);
    action(QStringLiteral("AlignRight"))->setChecked(a & Qt::AlignRight);
    action(QStringLiteral("FormatBullets"))->setChecked(m_editor->textCursor().currentList());
    const QTextBlockFormat b = m_editor->textCursor().blockFormat();
    // Reverses the conversion in indentsChanged: a margin of 50 and an indent of -30 give a first
    // line at 20 and an offset of 30.
    const int left = int(b.leftMargin()), indent = int(b.textIndent());
    m_ruler->setIndents({left + indent, -indent, int(b.rightMargin())});
    m_syncing = false;
}

// An empty list can mean that no spelling is available, that there is no word at the position or
// that the word is correct. The context menu adds nothing in these cases.
QStringList TReMainForm::SuggestionsAt(int position) const {
    if (!m_spelling.available())
        return {};
    const QTextBlock block = m_editor->document()->findBlock(position);
    // WordAt() gets a position within the line: 105 in a block that starts at 100 becomes 5.
    const auto [start, length] = WordAt(block.text(), position - block.position());
    if (length == 0)
        return {};
    const QString word = block.text().mid(start, length);
    return m_spelling.correct(word) ? QStringList() : m_spelling.suggestions(word);
}

// Looks the word up again from the position, so it must be called with the text as it was when the
// suggestions were made.
void TReMainForm::ReplaceWordAt(int position, const QString& word) {
    const QTextBlock block = m_editor->document()->findBlock(position);
    const auto [start, length] = WordAt(block.text(), position - block.position());
    if (length == 0)
        return;
    QTextCursor c(m_editor->document());
    // A cursor reports the format of the character before it, so it is set just after the first
    // letter to get that letter's format.
    c.setPosition(block.position() + start + 1);
    const QTextCharFormat format = c.charFormat();
    c.setPosition(block.position() + start);
    // Keeping the anchor selects the word, and insertText() then replaces it. The caret of the
    // editor is another cursor and is not used.
    c.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
    c.insertText(word, format);
}

void TReMainForm::UpdateStatus() {
    const QTextCursor c = m_editor->textCursor();
    // Qt counts from 0 and the user from 1. A line here is a paragraph, so a wrapped one keeps its
    // number all the way through.
    m_panels[0]->setText(QString::asprintf("Linje: %3d   kolonne: %3d", c.blockNumber() + 1,
                                           c.positionInBlock() + 1));
    m_panels[1]->setText(m_editor->document()->isModified() ? QStringLiteral("Endret") : QString());
    const bool selected = c.hasSelection();
    action(QStringLiteral("EditCut"))->setEnabled(selected);
    action(QStringLiteral("EditCopy"))->setEnabled(selected);
    action(QStringLiteral("EditUndo"))->setEnabled(m_editor->document()->isUndoAvailable());
    action(QStringLiteral("EditPaste"))->setEnabled(m_editor->canPaste());
}

void TReMainForm::setFileName(const QString& name) {
    m_fileName = name;
    setWindowTitle(TitleFor(name));
}

// Does not ask about changes; the caller does that first. The read-only state and the plain text
// settings are reset too, so nothing of the last file affects the next save.
void TReMainForm::FileNew() {
    setFileName(kUntitled);
    m_editor->clear();
    m_editor->setReadOnly(false);
    m_plain = false;
    m_plainEncoding = "UTF-8";
    m_crlf = false;
    m_editor->document()->setModified(false);
    UpdateStatus();
}

// True means that the text may be discarded. After a yes the result is that of FileSave(), so a
// failed or cancelled save stops the caller as well.
bool TReMainForm::CheckSave() {
    if (!m_editor->document()->isModified())
        return true;
    switch (ce::AskYesNoCancel(QStringLiteral("Vil du lagre endringer i ") + m_fileName)) {
    case fd::DialogResult::Ok:
    case fd::DialogResult::Yes:
        return FileSave();
    case fd::DialogResult::No:
        return true;
    case fd::DialogResult::Cancel:
        return false;
    }
    // An answer outside the listed ones counts as a cancel.
    return false;
}

// Replaces the text without asking, so unsaved changes are the caller's matter. A file that is
// missing or cannot be read leaves the open text and its name as they were.
bool TReMainForm::OpenFile(const QString& path) {
    const QFileInfo info(path);
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        fd::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Kan ikke åpne filen %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // readAll() returns what it got even after an error. Without this test part of a file could be
    // shown as the whole and later saved over it.
    if (f.error() != QFile::NoError) {
        fd::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Kan ikke lese filen %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QTextDocument* doc = m_editor->document();
    // The name decides the format here, not the contents.
    if (cd::IsRtfName(path)) {
        if (!cd::ReadRtf(bytes, doc)) {
            fd::ui().messageBox(
                QStringLiteral("FEIL"),
                QStringLiteral("Filen %1 er ikke en RTF-fil.").arg(QDir::toNativeSeparators(path)));
            return false;
        }
        m_plain = false;
    } else {
        // Plain text keeps its encoding: UTF-8 when it reads as such, else Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        // The byte E5, "å" in Windows-1252, followed by an ordinary letter is an error in UTF-8
        // and leads to the second decoding. Pure ASCII has no errors and counts as UTF-8.
        if (utf8.hasError()) {
            m_plainEncoding = "windows-1252";
            text = fd::decode(bytes);
        } else {
            m_plainEncoding = "UTF-8";
        }
        // The document uses bare "\n", and the flag lets saveTo() restore the pairs. One pair
        // anywhere in the file is enough to set it.
        m_crlf = bytes.contains("\r\n");
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        doc->setPlainText(text);
        m_plain = true;
    }
    // The name changes after the contents are in, so a failed load does not point the next save at
    // the wrong file.
    setFileName(path);
    // Another file is open for writing unless the open dialog asks otherwise.
    m_editor->setReadOnly(false);
    // Loading is no edit: "Angre" must not take the file's text away again.
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    m_editor->moveCursor(QTextCursor::Start);
    UpdateStatus();
    return true;
}

void TReMainForm::FileOpen() {
    if (!CheckSave())
        return;
    QString start = cs::ReadString(QStringLiteral("LAST-RE-DIR"));
    if (start.isEmpty())
        start = ce::brattolipath(QStringLiteral("data\\docs"));
    bool readOnly = false;
    const QString path = fd::ui().chooseOpenFileReadOnly(
        QStringLiteral("Åpne"), start,
        QStringLiteral("Rich Text filer (*.RTF *.rtf);;Tekst filer (*.TXT *.txt);;Alle filer (*)"),
        &readOnly);
    if (path.isEmpty())
        return;
    // The folder is remembered even if the file then cannot be opened.
    cs::WriteString(QStringLiteral("LAST-RE-DIR"), QFileInfo(path).absolutePath());
    // Must come after OpenFile(), which makes the editor writable. If opening fails, the old text
    // keeps its own state.
    if (OpenFile(path))
        m_editor->setReadOnly(readOnly);
}

// Writes the file but leaves the file name and m_plain alone, as FileSaveAs() updates those once
// this succeeds.
bool TReMainForm::saveTo(const QString& path, bool plain) {
    QByteArray bytes;
    if (plain) {
        QString text = m_editor->document()->toPlainText();
        // toPlainText() separates lines by "\n", and loading removed the "\r" of each pair, so
        // "a\r\nb" comes back as it was without doubled returns.
        if (m_crlf)
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        if (m_plainEncoding == "UTF-8") {
            bytes = text.toUtf8();
        } else {
            bytes = fd::encode(text);
        }
    } else {
        bytes = cd::WriteRtf(*m_editor->document());
    }
    QString error;
    if (!fd::WriteFileAtomically(path, bytes, &error)) {
        fd::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Kan ikke lagre %1: %2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // Cleared just after a successful write, so after a failure the text still counts as changed
    // and CheckSave() keeps asking.
    m_editor->document()->setModified(false);
    UpdateStatus();
    return true;
}

bool TReMainForm::FileSave() {
    if (m_fileName == kUntitled)
        return FileSaveAs();
    return saveTo(m_fileName, m_plain);
}

bool TReMainForm::FileSaveAs() {
    QString path = fd::ui().chooseSaveFile(
        QStringLiteral("Lagre som"), ce::brattolipath(QStringLiteral("data\\docs")),
        QStringLiteral("Rich Text Filer (*.RTF *.rtf);;Text filer (*.TXT *.txt);;Alle filer (*)"));
    if (path.isEmpty())
        return false;
    // "brev" becomes "brev.RTF", while "brev.txt" keeps its name and is written as plain text,
    // like other names that are not RTF.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".RTF");
    const bool plain = !cd::IsRtfName(path);
    // A text that was RTF has no encoding of its own to keep, so it starts as UTF-8. A plain file
    // keeps its encoding under the new name.
    if (plain && !m_plain)
        m_plainEncoding = "UTF-8";
    if (!saveTo(path, plain))
        return false;
    // Set after the write, so a failed save leaves the editor tied to the old file.
    m_plain = plain;
    setFileName(path);
    return true;
}

// Takes a printer that is already set up, so it can be used without the dialog of FilePrint().
void TReMainForm::PrintTo(QPrinter& printer) {
    printer.setDocName(m_fileName);
    m_editor->document()->print(&printer);
}

void TReMainForm::FilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}

// Turns the waiting letter into a new document. False means that there was no letter or that the
// user kept the current text.
bool TReMainForm::ComposeLetter() {
    cd::LetterBuffer& letter = cd::TheLetterBuffer();
    if (letter.empty())
        return false;
    if (!CheckSave()) {
        // The letter is dropped on a refusal; otherwise showEvent() would find it and ask again at
        // the next show.
        letter.clear();
        return false;
    }
    FileNew();
    cd::ComposeLetter(*m_editor->document(), letter,
                      cs::ReadString(QStringLiteral("Firma_PostSted")),
                      cs::ReadString(QStringLiteral("FulltNavn")), QDate::currentDate());
    // The letter is a reference to the shared buffer, so it is emptied after composing and not
    // before.
    letter.clear();
    // FileNew() cleared the flag, and a composed letter is not on disk yet, so closing must ask
    // about it.
    m_editor->document()->setModified(true);
    m_editor->moveCursor(QTextCursor::End);
    UpdateStatus();
    return true;
}

void TReMainForm::InsertSignature() {
    // The call gets the document and not the cursor, so the place of the caret has no influence.
    cd::AppendSignature(*m_editor->document(), cs::ReadString(QStringLiteral("FulltNavn")));
    m_editor->moveCursor(QTextCursor::End);
}

// Entry number b belongs to block number b. Blocks and edits are taken from the end, so positions
// still to come stay valid: with edits at 2 and 7, the one at 7 goes first, as a change at 2 could
// shift it. This needs the edits of a line in rising order without overlap. The surrounding edit
// block makes it all a single undo step.
void TReMainForm::applyEdits(const QList<cd::LineEdits>& perBlock) {
    QTextDocument* doc = m_editor->document();
    QTextCursor c(doc);
    c.beginEditBlock();
    for (int b = int(perBlock.size()) - 1; b >= 0; --b) {
        const QTextBlock block = doc->findBlockByNumber(b);
        // Entries beyond the last block are skipped.
        if (!block.isValid())
            continue;
        const cd::LineEdits& edits = perBlock[b];
        for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
            const int at = block.position() + it->position;
            // What is put in takes the format of the first character it replaces (or of the
            // one before it), so each character's own format survives a case change.
            c.setPosition(it->removed > 0 ? at + 1 : at);
            const QTextCharFormat format = c.charFormat();
            c.setPosition(at);
            c.setPosition(at + it->removed, QTextCursor::KeepAnchor);
            c.insertText(it->inserted, format);
        }
    }
    c.endEditBlock();
}

// Works on the whole document, whatever is selected. A list is added for empty lines too, so that
// list index and block number agree, and the numbers passed on start at 1.
void TReMainForm::ApplyLineTool(cd::LineTool tool) {
    QList<cd::LineEdits> edits;
    int n = 0;
    for (QTextBlock b = m_editor->document()->begin(); b.isValid(); b = b.next())
        edits.append(cd::ToolEdits(tool, b.text(), ++n));
    applyEdits(edits);
}

// The lines are collected in block order, as applyEdits() matches its lists to blocks by index.
void TReMainForm::PasteColumn() {
    QStringList lines;
    for (QTextBlock b = m_editor->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    applyEdits(cd::PasteColumnEdits(lines, fd::ui().clipboardText()));
}

// The file is checked before CheckSave(), so the user is not asked to save for a file that is then
// refused.
bool TReMainForm::DropFile(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (info.isDir()) {
        fd::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("%1 er en mappe og kan ikke åpnes her.").arg(shown));
        return false;
    }
    if (!info.isFile()) {
        fd::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Finner ikke filen %1.").arg(shown));
        return false;
    }
    // A file of exactly the limit is still accepted.
    if (info.size() > kMaxEditorFile) {
        fd::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Filen %1 er for stor til å åpnes her.").arg(shown));
        return false;
    }
    QFile f(path);
    // A zero byte in the first 65536 bytes marks the file as not being text, which also refuses
    // UTF-16 files with ordinary letters. RTF is left to ReadRtf(), and a file that cannot be
    // opened goes on to OpenFile(), which reports it.
    if (!cd::IsRtfName(path) && f.open(QIODevice::ReadOnly) && f.read(65536).contains('\0')) {
        fd::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Filen %1 er ikke en tekstfil.").arg(shown));
        return false;
    }
    if (!CheckSave())
        return false;
    return OpenFile(path);
}

void TReMainForm::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TReMainForm::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    // Web addresses are ignored, and of several files the first is taken.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    e->acceptProposedAction();
    DropFile(urls.front().toLocalFile());
}

bool TReMainForm::eventFilter(QObject* watched, QEvent* e) {
    // Returning true ends the handling here, so the text area does not process the event as well.
    // The type is tested before the casts, which rely on it.
    if (watched == m_editor->viewport() &&
        (e->type() == QEvent::DragEnter || e->type() == QEvent::Drop)) {
        if (e->type() == QEvent::DragEnter)
            dragEnterEvent(static_cast<QDragEnterEvent*>(e));
        else
            dropEvent(static_cast<QDropEvent*>(e));
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TReMainForm::showEvent(QShowEvent* e) {
    // Later shows keep the place and size the window has by then.
    if (!m_shownOnce) {
        m_shownOnce = true;
        RestorePlacement(this, QString::fromLatin1(kPlacement));
    }
    QMainWindow::showEvent(e);
    UpdateStatus();
    m_editor->setFocus();
    // The file named on the command line is opened once, not on every show.
    if (!m_commandLineDone) {
        m_commandLineDone = true;
        const QStringList& args = ce::env().arguments;
        // An argument that is not an existing file is passed over without a message.
        if (!args.isEmpty() && QFileInfo(args.front()).isFile())
            OpenFile(args.front());
    }
    // Comes after the command line file, which is unmodified when just loaded and so gives way to
    // the letter without a question.
    if (!cd::TheLetterBuffer().empty())
        ComposeLetter();
}

void TReMainForm::closeEvent(QCloseEvent* e) {
    if (!CheckSave()) {
        // An ignored close event keeps the window open with its text.
        e->ignore();
        return;
    }
    // Closing a window hides it without deleting it by default, so the text is emptied for the
    // next show. CheckSave() has already dealt with the changes.
    FileNew();
    SavePlacement(this, QString::fromLatin1(kPlacement));
    QMainWindow::closeEvent(e);
}

} // namespace orvika::gui::documents
