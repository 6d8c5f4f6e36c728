/*
 * Lets the user set up a sheet of address labels and choose which companies to print, then prints
 * them. Opening the window loads the stored sheet into the controls; from then on the controls
 * hold the values, and sheet() and labelRun() read them back. Any way of ending the dialog through
 * done() stores the position and the sheet, while the font is stored only by Run() after an
 * accepted dialog. Run() is the whole course: show, store the font, print.
 */
#include "tetikettdialog.h"

#include "environment/environment.h"
#include "foundation/windowplacement.h"
#include "settings/settings.h"
#include "storage/datasource.h"
#include "storage/table.h"
#include "widgets/datanavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvika::gui::printing {

namespace cp = orvika::core::printing;
namespace ce = orvika::core::environment;
namespace st = orvika::core::settings;

namespace {
// The same name must be used for saving and restoring, or the saved position is not found again.
constexpr const char* kWindowStateName = "ETIKETT";
constexpr int kWidth = 492;
constexpr int kHeightOneCompany = 213;
constexpr int kHeightWholeTable = 333;

// An empty or unreadable field gives the fallback, but a typed 0 is a number and is returned as 0;
// " 12 " gives 12.
int Number(const QLineEdit* e, int fallback) {
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? v : fallback;
}
} // namespace

MarginSketch::MarginSketch(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MarginSketch"));
    setFixedSize(76, 96);
}

// The margins are in millimetres but are drawn as that many pixels of the sketch.
void MarginSketch::setMargins(int left, int top, int bottom) {
    m_left = left;
    m_top = top;
    m_bottom = bottom;
    update();
}

QRect MarginSketch::innerRect() const {
    const QRect p = paperRect();
    // There is no right margin, so the frame always reaches the paper's right edge: on paper 60
    // wide, a left margin of 5 leaves a width of 55.
    return QRect(p.left() + m_left, p.top() + m_top, p.width() - m_left,
                 p.height() - m_top - m_bottom);
}

void MarginSketch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(paperRect());
    QPen dotted(cp::colours::kNavy);
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    p.setBrush(Qt::NoBrush);
    p.drawRect(innerRect());
}

// Builds the controls and loads the font; the sheet's values come later, in showEvent(). The
// dialog keeps a reference to the table, which must therefore outlive it.
TEtikettDialog::TEtikettDialog(core::storage::Table& companies, QWidget* parent)
    : QDialog(parent), m_companies(companies) {
    setObjectName(QStringLiteral("EtikettDialog"));
    setWindowTitle(QStringLiteral("Utskrift av adresse-etiketter"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    // Counts and pitches.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto edit = [this](const char* name, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The validator limits typing but lets a field be left empty, which is why sheet() reads
        // through Number() and clamps afterwards.
        e->setValidator(new QIntValidator(0, max, e));
        e->setMaximumWidth(44);
        return e;
    };
    m_across = edit("EtikettX", 99);
    m_down = edit("EtikettY", 99);
    m_pitchX = edit("HorX", 999);
    m_pitchY = edit("VertY", 999);
    auto* acrossLabel = new QLabel(QStringLiteral("Etiketter &horisontalt"), this);
    acrossLabel->setBuddy(m_across);
    auto* downLabel = new QLabel(QStringLiteral("Etiketter &vertikalt"), this);
    downLabel->setBuddy(m_down);
    // One value per row keeps the captions whole in the window's fixed width.
    grid->addWidget(acrossLabel, 0, 0);
    grid->addWidget(m_across, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Avstand:"), this), 1, 0);
    grid->addWidget(m_pitchX, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), 1, 2);
    grid->addWidget(downLabel, 2, 0);
    grid->addWidget(m_down, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Avstand:"), this), 3, 0);
    grid->addWidget(m_pitchY, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), 3, 2);
    auto* startLabel = new QLabel(QStringLiteral("Start ved etikett"), this);
    m_startAt = new QSpinBox(this);
    m_startAt->setObjectName(QStringLiteral("StartVedEtikett"));
    // The limit is the label count of the largest possible sheet and does not follow the counts
    // entered above.
    m_startAt->setRange(1, cp::LabelSheet::kMaxAcross * cp::LabelSheet::kMaxDown);
    m_startAt->setToolTip(QStringLiteral("Første ledige etikett på et påbegynt ark"));
    startLabel->setBuddy(m_startAt);
    grid->addWidget(startLabel, 4, 0);
    grid->addWidget(m_startAt, 4, 1);
    m_templates = cp::InstalledSheetTemplates();
    m_sheets = new QComboBox(this);
    m_sheets->setObjectName(QStringLiteral("Arktype"));
    m_sheets->addItem(QStringLiteral("(egen)"));
    // One entry per template, in list order after "(egen)"; ArktypeChange() relies on this to turn
    // an entry into a template index. The description goes along as item data and is not
    // displayed.
    for (const cp::SheetTemplate& t : m_templates)
        m_sheets->addItem(t.fits ? t.name : t.name + QStringLiteral(" (tilpasset)"), t.description);
    m_sheets->setToolTip(
        QStringLiteral("Ark fra etikettkatalogen; \"tilpasset\" er ark med flere etiketter eller "
                       "større marger enn vinduet tar"));
    // The activated signal comes only from the user's choice, and also when the same entry is
    // picked again, so a template can be put back after its fields were edited.
    connect(m_sheets, &QComboBox::activated, this, &TEtikettDialog::ArktypeChange);
    auto* sheetLabel = new QLabel(QStringLiteral("Arktype"), this);
    sheetLabel->setBuddy(m_sheets);
    grid->addWidget(sheetLabel, 5, 0);
    grid->addWidget(m_sheets, 5, 1, 1, 2);
    sheetLabel->setVisible(!m_templates.isEmpty());
    m_sheets->setVisible(!m_templates.isEmpty());
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch(1);
    top->addLayout(left, 1);

    // Margins: sliders around the sketch.
    auto* sketchBox = new QGridLayout;
    sketchBox->setSpacing(2);
    auto slider = [this](Qt::Orientation o, const char* name, const char* hint) {
        auto* s = new QSlider(o, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, cp::LabelSheet::kMaxMargin);
        s->setToolTip(QString::fromUtf8(hint));
        // Connected after the range is set, with the value still 0, so no signal comes during
        // construction. Setting a value here would run MarginsChange() before the other sliders
        // and the sketch exist.
        connect(s, &QSlider::valueChanged, this, &TEtikettDialog::MarginsChange);
        return s;
    };
    m_left = slider(Qt::Horizontal, "VenstreMarg", "Venstre marg (mm)");
    m_top = slider(Qt::Vertical, "ToppMarg", "Toppmarg (mm)");
    // Puts 0 at the top, so the handle moves down as the top margin grows, like the line in the
    // sketch.
    m_top->setInvertedAppearance(true);
    m_bottom = slider(Qt::Vertical, "BunnMarg", "Bunnmarg (mm)");
    m_sketch = new MarginSketch(this);
    m_marginLabel = new QLabel(this);
    m_marginLabel->setObjectName(QStringLiteral("MargLabel"));
    m_marginLabel->setAlignment(Qt::AlignCenter);
    sketchBox->addWidget(m_left, 0, 1);
    sketchBox->addWidget(m_top, 1, 0);
    sketchBox->addWidget(m_sketch, 1, 1);
    sketchBox->addWidget(m_bottom, 1, 2);
    sketchBox->addWidget(m_marginLabel, 2, 0, 1, 3);
    top->addLayout(sketchBox);

    // What to print.
    auto* right = new QVBoxLayout;
    auto* font = new QPushButton(QStringLiteral("&Font"), this);
    font->setObjectName(QStringLiteral("FontButton"));
    connect(font, &QPushButton::clicked, this, &TEtikettDialog::FontClick);
    m_wholeTable = new QCheckBox(QStringLiteral("Hele tabellen"), this);
    m_wholeTable->setObjectName(QStringLiteral("HeleTabellen"));
    connect(m_wholeTable, &QCheckBox::toggled, this, &TEtikettDialog::HeleTabellenClick);
    m_fromStart = new QCheckBox(QStringLiteral("Fra start"), this);
    m_fromStart->setObjectName(QStringLiteral("FraStart"));
    right->addWidget(font);
    right->addWidget(m_wholeTable);
    right->addWidget(m_fromStart);
    right->addStretch(1);
    top->addLayout(right);

    m_kindGroup = new QGroupBox(QStringLiteral("Ta med:"), this);
    m_kindGroup->setObjectName(QStringLiteral("TaMed"));
    auto* kinds = new QHBoxLayout(m_kindGroup);
    const char* keys[3] = {"FirmaDef1", "FirmaDef2", "FirmaDef3"};
    const char* design[3] = {"Kunder", "Leverandører", "Utstyr leverandører"};
    for (int i = 0; i < 3; ++i) {
        // The user's own words for the three company kinds; a kind without one gets the built-in
        // caption.
        QString caption = st::ReadString(QString::fromLatin1(keys[i]));
        if (caption.isEmpty())
            caption = QString::fromUtf8(design[i]);
        m_kinds[i] = new QCheckBox(caption, m_kindGroup);
        m_kinds[i]->setObjectName(QStringLiteral("TaMed%1").arg(i + 1));
        m_kinds[i]->setChecked(true);
        kinds->addWidget(m_kinds[i]);
    }
    outer->addWidget(m_kindGroup);

    auto* bottom = new QHBoxLayout;
    m_navigator = new widgets::DataNavigator(this);
    m_navigator->setObjectName(QStringLiteral("EtikettNavigator"));
    m_navigator->setVisibleButtons({widgets::DataNavigator::First, widgets::DataNavigator::Prior,
                                    widgets::DataNavigator::Next, widgets::DataNavigator::Last});
    // A table that already has a data source is navigated through that one. Otherwise the dialog
    // makes its own, which as a child of the dialog is deleted with it.
    core::storage::DataSource* source = companies.dataSource();
    if (!source)
        source = m_ownSource = new core::storage::DataSource(&companies, this);
    m_navigator->setDataSource(source);
    bottom->addWidget(m_navigator);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("S&kriv ut"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("&Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("AvbrytButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons);
    outer->addLayout(bottom);

    m_font = cp::ReadLabelFont();
    // The box has not been toggled yet, so the state for an unticked box is set by hand.
    HeleTabellenClick();
}

TEtikettDialog::~TEtikettDialog() = default;

void TEtikettDialog::showEvent(QShowEvent* event) {
    // The current position is the starting value for the restore. Only left and top are used
    // afterwards, since HeleTabellenClick() decides the size.
    ce::WindowGeometry g{x(), y(), kWidth, height()};
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = s ? s->size() : QSize(1024, 768);
    ce::RestoreWindowState(g, QString::fromLatin1(kWindowStateName), 0, screenSize.width(),
                           screenSize.height());
    // A position saved on a larger screen is brought back onto this one, frame and all.
    foundation::PlaceFrame(this, QPoint(g.left, g.top));
    // Overwrites whatever the sheet controls held, so a sheet set before the window is shown does
    // not last.
    setSheet(cp::ReadLabelSheet());
    m_fromStart->setChecked(true);
    // The sliders signal only a changed value: if the stored margins equal the present ones no
    // signal comes, and the margin label would stay empty.
    MarginsChange();
    HeleTabellenClick();
    QDialog::showEvent(event);
}

void TEtikettDialog::done(int result) {
    // Saves once per dialog object, on cancel as well as on print, so a sheet that was entered is
    // kept even when nothing is printed.
    if (!m_saved) {
        m_saved = true;
        const ce::WindowGeometry g{x(), y(), width(), height()};
        ce::SaveWindowState(g, QString::fromLatin1(kWindowStateName), QString());
        cp::StoreLabelSheet(sheet());
    }
    QDialog::done(result);
}

// Reads the sheet from the controls. Unreadable fields fall back to 3 across and 8 down, 24 labels
// to a sheet, at a pitch of 67 by 37 mm.
cp::LabelSheet TEtikettDialog::sheet() const {
    cp::LabelSheet s;
    s.across = Number(m_across, 3);
    s.down = Number(m_down, 8);
    s.pitchX = Number(m_pitchX, 67);
    s.pitchY = Number(m_pitchY, 37);
    s.leftMargin = m_left->value();
    s.topMargin = m_top->value();
    s.bottomPosition = m_bottom->value();
    // Brings the values within the sheet's limits, so neither the stored sheet nor the print run
    // gets the raw field values.
    return s.clamped();
}

// Collects all the choices for one run. The start label belongs to the run and not to the sheet,
// so it is not stored, and each new dialog begins at 1.
cp::LabelRun TEtikettDialog::labelRun() const {
    cp::LabelRun r;
    r.sheet = sheet();
    r.font = m_font;
    r.wholeTable = m_wholeTable->isChecked();
    r.fromStart = m_fromStart->isChecked();
    for (int i = 0; i < 3; ++i)
        r.kinds[size_t(i)] = m_kinds[i]->isChecked();
    r.startAt = m_startAt->value();
    return r;
}

void TEtikettDialog::ArktypeChange(int item) {
    // Entry 0 is "(egen)" and leaves the fields as they are; entry 3 takes template 2.
    if (item < 1 || item > m_templates.size())
        return;
    setSheet(m_templates[item - 1].sheet);
}

void TEtikettDialog::setSheet(const cp::LabelSheet& s) {
    m_across->setText(QString::number(s.across));
    m_down->setText(QString::number(s.down));
    m_pitchX->setText(QString::number(s.pitchX));
    m_pitchY->setText(QString::number(s.pitchY));
    // A slider holds its value within 0 to kMaxMargin, and each changed value updates the sketch
    // through MarginsChange().
    m_left->setValue(s.leftMargin);
    m_top->setValue(s.topMargin);
    m_bottom->setValue(s.bottomPosition);
}

void TEtikettDialog::MarginsChange() {
    // The bottom slider holds a position, not a margin: at kMaxMargin the margin is 0, and at 0 it
    // is kMaxMargin. The stored sheet keeps the position, so only the sketch and the label use the
    // converted value.
    const int bottom = cp::LabelSheet::kMaxMargin - m_bottom->value();
    m_sketch->setMargins(m_left->value(), m_top->value(), bottom);
    m_marginLabel->setText(
        QStringLiteral("%1x%2x%3").arg(m_left->value()).arg(m_top->value()).arg(bottom));
}

// Switches between one company and the whole table: the kinds can be chosen only for the whole
// table, and the navigator can be used only without it.
void TEtikettDialog::HeleTabellenClick() {
    const bool whole = m_wholeTable->isChecked();
    m_kindGroup->setVisible(whole);
    m_navigator->setEnabled(!whole);
    setFixedWidth(kWidth);
    // The height is the designed one unless the layout needs more: with the whole table 333, but
    // 350 if the controls ask for 350. The group is shown or hidden first, so that the minimum
    // height counts it correctly.
    resize(kWidth,
           std::max(whole ? kHeightWholeTable : kHeightOneCompany, minimumSizeHint().height()));
}

void TEtikettDialog::FontClick() {
    QFont initial(m_font.name);
    initial.setPointSize(m_font.size);
    initial.setBold(m_font.bold);
    initial.setItalic(m_font.italic);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Font"));
    // A cancelled font dialog leaves the label font untouched.
    if (!ok)
        return;
    m_font.name = f.family();
    // pointSize() is -1 for a font sized in pixels, and the former size is then kept.
    m_font.size = f.pointSize() > 0 ? f.pointSize() : m_font.size;
    m_font.bold = f.bold();
    m_font.italic = f.italic();
    m_font.underline = f.underline();
    m_font.strikeOut = f.strikeOut();
}

// Returns 0 when the user cancels, otherwise the result of PrintLabels().
int TEtikettDialog::Run(core::storage::Table& companies, QWidget* parent) {
    TEtikettDialog dialog(companies, parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    cp::StoreLabelFont(dialog.labelFont());
    // The dialog is closed but not yet destroyed, so its controls can still be read for the run.
    return cp::PrintLabels(companies, dialog.labelRun());
}

} // namespace orvika::gui::printing
