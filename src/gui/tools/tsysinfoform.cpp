/*
 * Builds the system information dialog: a picture, seven tabs and a close button. The data is
 * collected once, before the tabs, and the page functions, apart from the last two, turn m_info
 * into rows of text and links, so the dialog shows the state at opening. LinkLabel is a label that
 * sends clicked while it is enabled; pathLink builds on it and disables a link whose path does not
 * exist. Opening a path, starting the file database program and printing the test page wait for a
 * click.
 */
#include "tsysinfoform.h"

#include "environment/environment.h"
#include "foundation/ui.h"
#include "printing/utskrift.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace orvika::gui::tools {

namespace ct = orvika::core::tools;
namespace ce = orvika::core::environment;
namespace cf = orvika::core::foundation;

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    // Needed once here, as changeEvent reports only later changes of the enabled state.
    restyle();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Counts as a click only if the left button is let go inside the label, so dragging off
    // cancels it. The base class is called after the signal, so a slot must not delete the label
    // directly.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->pos()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::changeEvent(QEvent* event) {
    // restyle sets the font and the palette, which send change events of their own; reacting to
    // those too would make it call itself again.
    if (event->type() == QEvent::EnabledChange)
        restyle();
    QLabel::changeEvent(event);
}

void LinkLabel::restyle() {
    QFont f = font();
    f.setUnderline(isEnabled());
    setFont(f);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QPalette p = palette();
    // setColor without a colour group covers all groups, so a disabled link gets this grey and not
    // the style's own disabled colour.
    p.setColor(QPalette::WindowText, isEnabled() ? QColor(0, 0, 160) : QColor(Qt::gray));
    setPalette(p);
}

namespace {
QLabel* plain(const QString& text, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QFormLayout* form(QWidget* page) {
    auto* f = new QFormLayout(page);
    // The default growth policy depends on the platform style; this one lets wrapped labels and
    // lists use the width of the page everywhere.
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    f->setLabelAlignment(Qt::AlignLeft);
    return f;
}

void openPath(const QString& path) {
    // fromLocalFile escapes what a URL would read otherwise, such as "#" in a folder name, which
    // would cut the path off as a fragment.
    cf::ui().openUrl(QUrl::fromLocalFile(path));
}
} // namespace

// m_info is filled in the initialiser list because the page functions called in the body read it.
TSysInfoForm::TSysInfoForm(QWidget* parent) : QDialog(parent), m_info(ct::CollectSystemInfo()) {
    setObjectName(QStringLiteral("SysInfoForm"));
    setWindowTitle(QStringLiteral("Brattoli systeminformasjon"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Bilde"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    picture->setToolTip(QStringLiteral("Dobbeltklikk for å lage en snarvei på skrivebordet"));
    top->addWidget(picture, 0, Qt::AlignTop);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Sider"));
    // The pages are made without a parent; addTab hands them to the tab widget, which then owns
    // them.
    m_pages->addTab(programPage(), QStringLiteral("Program"));
    m_pages->addTab(filesPage(), QStringLiteral("Filer og mapper"));
    m_pages->addTab(systemPage(), QStringLiteral("Windows"));
    m_pages->addTab(fileDbPage(), QStringLiteral("Ravnholt"));
    m_pages->addTab(vindralPage(), QStringLiteral("Vindral"));
    m_pages->addTab(specialPage(), QStringLiteral("Spesial"));
    m_pages->addTab(reportPage(), QStringLiteral("Rapport"));
    top->addWidget(m_pages, 1);
    outer->addLayout(top);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* lukk = buttons->addButton(QStringLiteral("Lukk"), QDialogButtonBox::AcceptRole);
    lukk->setObjectName(QStringLiteral("Lukk"));
    lukk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);
    resize(640, 400);

    // A double-click on the picture makes the desktop shortcut.
    class Shortcut : public QObject {
    public:
        using QObject::QObject;
        // Returns true for the double-click so that it goes no further; other events pass on to
        // the label. The class declares no signals or slots, since moc does not take a local
        // class.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MouseButtonDblClick)
                return false;
            ce::CreateDesktopShortcut();
            return true;
        }
    };
    // installEventFilter takes no ownership; the picture, as parent, deletes the filter.
    picture->installEventFilter(new Shortcut(picture));
}

LinkLabel* TSysInfoForm::pathLink(QWidget* parent, const char* name, const QString& path) {
    auto* l = new LinkLabel(path, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Nothing to open: the link says so by being grey.
    l->setEnabled(!path.isEmpty() && QFileInfo::exists(path));
    // The path is captured by value because the click comes after this function has returned. Its
    // existence was tested once, above: a link to a file made later stays grey until the dialog is
    // opened anew.
    connect(l, &LinkLabel::clicked, this, [path] { openPath(path); });
    return l;
}

QWidget* TSysInfoForm::programPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ProgramSide"));
    QFormLayout* f = form(page);
    f->addRow(QStringLiteral("Programnavn"), plain(m_info.programName, page));
    f->addRow(QStringLiteral("Init versjon"), plain(m_info.initVersion, page));
    f->addRow(QStringLiteral("Build nr."), plain(m_info.buildNumber, page));
    f->addRow(QStringLiteral("Build dato"), plain(m_info.buildDate, page));
    f->addRow(QStringLiteral("Build ID"), plain(m_info.buildId, page));
    f->addRow(QStringLiteral("XML versjon"), plain(m_info.xmlVersion, page));
    auto* label = new QLabel(page);
    label->setObjectName(QStringLiteral("ParameterTekst"));
    auto* list = new QListWidget(page);
    list->setObjectName(QStringLiteral("Parametere"));
    for (const QString& a : m_info.arguments)
        list->addItem(a); // items show plain text
    // With no arguments the label alone carries the message, and the list is hidden so that no
    // empty box is shown.
    if (m_info.arguments.isEmpty()) {
        label->setText(QStringLiteral("Ingen parametere til programmet"));
        list->hide();
    } else {
        label->setText(QStringLiteral("Parameter:"));
    }
    f->addRow(label, list);
    return page;
}

QWidget* TSysInfoForm::filesPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("FilerSide"));
    QFormLayout* f = form(page);
    auto* ini = new QVBoxLayout;
    ini->addWidget(pathLink(page, "Inifil", m_info.settingsFile));
    ini->addWidget(pathLink(page, "BrukerInifil", m_info.userSettingsFile));
    f->addRow(QStringLiteral("Inifil"), ini);
    f->addRow(QStringLiteral("Loggfil:"), pathLink(page, "Loggfil", m_info.logFile));
    f->addRow(QStringLiteral("Datamappe:"), pathLink(page, "Datamappe", m_info.dataFolder));
    f->addRow(QStringLiteral("Andre:"), pathLink(page, "Andre", m_info.notesFolder));
    return page;
}

QWidget* TSysInfoForm::systemPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("WindowsSide"));
    QFormLayout* f = form(page);
    f->addRow(QStringLiteral("Minne tilgjengelig for Windows"),
              plain(ct::MemoryText(m_info.memoryKb), page));
    f->addRow(QStringLiteral("Minne i bruk"), plain(ct::MemoryLoadText(m_info.memoryLoad), page));
    // Held in a variable to get an object name; the empty caption below keeps it in the field
    // column, under the memory rows.
    auto* platform = plain(m_info.platform, page);
    platform->setObjectName(QStringLiteral("Plattform"));
    f->addRow(QString(), platform);
    f->addRow(QStringLiteral("Systemområde"), pathLink(page, "Systemomrade", m_info.systemFolder));
    f->addRow(QStringLiteral("Hosts:"), pathLink(page, "Hosts", m_info.hostsFile));
    f->addRow(QStringLiteral("Lmhosts:"), pathLink(page, "Lmhosts", m_info.lmhostsFile));
    f->addRow(QStringLiteral("Programdata"), pathLink(page, "Programdata", m_info.appDataFolder));
    f->addRow(QStringLiteral("Midlertidige filer:"),
              pathLink(page, "Midlertidige", m_info.tempFolder));
    return page;
}

QWidget* TSysInfoForm::fileDbPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("RavnholtSide"));
    auto* v = new QVBoxLayout(page);
    auto* program = new LinkLabel(m_info.fileDbProgram, page);
    program->setObjectName(QStringLiteral("RavnholtProgram"));
    // The click starts this file instead of opening it, so it must be executable, where pathLink
    // asks only that the path exists.
    program->setEnabled(QFileInfo(m_info.fileDbProgram).isExecutable());
    const QString bin = ce::brattolipath(QStringLiteral("bin"));
    connect(program, &LinkLabel::clicked, this,
            [this, bin] { cf::ui().startProgram(m_info.fileDbProgram, {}, bin); });
    v->addWidget(program);
    for (const QString& line : m_info.fileDbLines)
        v->addWidget(plain(line, page));
    v->addStretch(1);
    return page;
}

QWidget* TSysInfoForm::vindralPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("VindralSide"));
    auto* v = new QVBoxLayout(page);
    for (const QString& line : m_info.vindralLines)
        v->addWidget(plain(line, page));
    v->addStretch(1);
    return page;
}

QWidget* TSysInfoForm::specialPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SpesialSide"));
    auto* v = new QVBoxLayout(page);
    // Switches of the desktop that this program never changes: shown, never operable.
    auto* panel = new QGroupBox(page);
    panel->setObjectName(QStringLiteral("SpesialPanel"));
    auto* pv = new QVBoxLayout(panel);
    for (const char* text : {"Ikke tillat systemtaster", "Sperr oppgavelinje", "Sperr startknappen",
                             "Skjul systemstatusfelt", "Skjul oppgavelinje", "Skjul skrivebord"})
        pv->addWidget(new QCheckBox(QString::fromUtf8(text), panel));
    // Disabling the group box disables the boxes in it as well, so none needs its own call.
    panel->setEnabled(false);
    v->addWidget(panel);
    v->addStretch(1);
    return page;
}

QWidget* TSysInfoForm::reportPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("RapportSide"));
    QFormLayout* f = form(page);
    // qVersion gives the version of the Qt library loaded at run time, which can differ from the
    // one compiled against.
    f->addRow(
        QStringLiteral("Rapportgenerator"),
        plain(QStringLiteral("Orvika tegnemotor (Qt %1)").arg(QString::fromLatin1(qVersion())),
              page));
    auto* links = new QHBoxLayout;
    auto* print = new LinkLabel(QStringLiteral("Utskrift"), page);
    print->setObjectName(QStringLiteral("Utskrift"));
    auto* preview = new LinkLabel(QStringLiteral("forhåndsvisning"), page);
    preview->setObjectName(QStringLiteral("Forhandsvisning"));
    // Sets the callback at each click, before the engine is asked to print or preview, so one set
    // elsewhere in between does not matter. It returns a pointer because a lambda without a stated
    // return type would return the engine by value. The callback captures nothing and so does not
    // depend on the dialog still being there.
    auto testPage = [] {
        core::printing::Utskrift& engine = core::printing::DrawingEngine();
        engine.PrintCallback = [](core::printing::Utskrift& e) { e.TestPage(); };
        return &engine;
    };
    connect(print, &LinkLabel::clicked, this, [testPage] { testPage()->PrintDrawing(); });
    connect(preview, &LinkLabel::clicked, this, [testPage] { testPage()->ShowPreview(); });
    links->addWidget(print);
    links->addWidget(preview);
    links->addStretch(1);
    f->addRow(QString(), links);
    return page;
}

void ShowSystemInfo(QWidget* parent) {
    // Made afresh for each call, so the data is collected again. exec holds the caller until the
    // dialog is closed, which is why the form can live on the stack.
    TSysInfoForm form(parent);
    form.exec();
}

} // namespace orvika::gui::tools
