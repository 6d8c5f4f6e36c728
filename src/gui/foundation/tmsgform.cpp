/*
 * Shows one reusable message window in several layouts chosen by a kind number. execute() sets the
 * texts, lets the labels take their natural size, passes their widths to LayoutMsgForm() and
 * applies the positions it returns before entering the modal loop. Since the widgets live on
 * between calls, every call sets all texts and visibilities again. Centring is done before the
 * loop and repeated in showEvent().
 */
#include "tmsgform.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace orvika::gui::foundation {

namespace {

// Only widths and horizontal positions depend on the text. The three lines stand 18 pixels apart
// at fixed heights, so a text with line breaks would run into the next one.
constexpr int kFeilMsgTop = 8;
constexpr int kMsg1Top = 26;
constexpr int kMsg2Top = 44;
constexpr int kButtonTop = 82;
constexpr int kFieldLeft = 8;
// The answer is kept in a 255-character text by the callers.
constexpr int kAnswerMaxLength = 255;

} // namespace

// The width starts at 202 and only grows: a label of 190 exceeds 202 - 20, giving 220. With kind 2
// and that label as the third line, 220 - 60 is still less than 190, so the width becomes 270.
MsgFormGeometry LayoutMsgForm(int kind, int feilMsgWidth, int msg1Width, int msg2Width,
                              int buttonWidth) {
    MsgFormGeometry g;
    g.width = 202;
    for (int w : {feilMsgWidth, msg1Width, msg2Width}) {
        if (g.width - 20 < w)
            g.width = w + 30;
    }
    // The input line starts with the third line, so it must have room for it.
    if (kind == 2 && g.width - 60 < msg2Width)
        g.width = msg2Width + 80;

    g.feilMsgLeft = (g.width - feilMsgWidth) / 2;
    g.msg1Left = (g.width - msg1Width) / 2;
    g.msg2Left = (g.width - msg2Width) / 2;

    // With width 202 and buttons of 75, Ok starts at 64, Ja at 11 and Nei at 116, leaving 30
    // pixels between Ja and Nei.
    g.okLeft = g.width / 2 - buttonWidth / 2;
    g.jaLeft = g.width / 2 - buttonWidth - 15;
    g.neiLeft = g.width / 2 + 15;

    g.fieldWidth = g.width - 21;
    g.fieldTop = kind == 2 ? 50 : 24;
    return g;
}

TMsgForm::TMsgForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MsgForm"));
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    // The window itself takes the focus so that no control starts with it.
    setFocusPolicy(Qt::StrongFocus);

    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        b->resize(kButtonWidth, kButtonHeight);
        return b;
    };
    m_ja = makeButton("JaKnapp", QStringLiteral("Ja"));
    m_ok = makeButton("OkKnapp", QStringLiteral("Ok"));
    m_nei = makeButton("NeiKnapp", QStringLiteral("Nei"));
    connect(m_ja, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_nei, &QPushButton::clicked, this, &QDialog::reject);

    auto makeLabel = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    m_feilMsg = makeLabel("FeilMsg");
    m_msg1 = makeLabel("Msg1");
    m_msg2 = makeLabel("Msg2");

    // The search variant of this window uses these; the message window never shows them.
    m_letLabel = makeLabel("LetLabel");
    m_letLabel->setText(QStringLiteral("Søkekriterie"));
    m_hurtig = new QCheckBox(QStringLiteral("Hurtigsøk"), this);
    m_hurtig->setObjectName(QStringLiteral("Hurtig"));
    m_fraStart = new QCheckBox(QStringLiteral("Søk fra start"), this);
    m_fraStart->setObjectName(QStringLiteral("FraStart"));

    m_letStr = new QLineEdit(this);
    m_letStr->setObjectName(QStringLiteral("LetStr"));
    m_letStr->setMaxLength(kAnswerMaxLength);

    setFixedSize(kClientWidth, kClientHeight);
}

bool TMsgForm::execute(const QString& first, const QString& second, const QString& third, int kind,
                       QString* answer) {
    setWindowTitle(kind == 3 ? QStringLiteral("Feilmelding...") : QStringLiteral("Melding..."));
    m_ja->setText(QStringLiteral("Ja"));
    m_nei->setText(QStringLiteral("Nei"));

    m_feilMsg->setText(first);
    m_msg1->setText(second);
    m_msg2->setText(third);
    // The third line is the suggested answer, cut at the field's maximum length. Other kinds clear
    // what an earlier input call left behind.
    m_letStr->setText(kind == 2 ? third : QString());

    // The labels size themselves to their text, as the width rules expect.
    for (QLabel* l : {m_feilMsg, m_msg1, m_msg2})
        l->adjustSize();

    const MsgFormGeometry g =
        LayoutMsgForm(kind, m_feilMsg->width(), m_msg1->width(), m_msg2->width(), m_ok->width());

    m_feilMsg->move(g.feilMsgLeft, kFeilMsgTop);
    m_msg1->move(g.msg1Left, kMsg1Top);
    m_msg2->move(g.msg2Left, kMsg2Top);
    m_feilMsg->setVisible(true);
    m_msg1->setVisible(true);
    // For kind 2 the input line shows this text instead, but the hidden label has still been
    // measured for the width.
    m_msg2->setVisible(kind != 2);

    m_ok->move(g.okLeft, kButtonTop);
    m_ja->move(g.jaLeft, kButtonTop);
    m_nei->move(g.neiLeft, kButtonTop);
    // Any kind other than 0 and 2 gets the single Ok button.
    const bool yesNo = kind == 0 || kind == 2;
    m_ja->setVisible(yesNo);
    m_nei->setVisible(yesNo);
    m_ok->setVisible(!yesNo);

    m_letStr->setVisible(kind == 2);
    m_letStr->setGeometry(kFieldLeft, g.fieldTop, g.fieldWidth, m_letStr->sizeHint().height());
    m_letLabel->setVisible(false);
    m_hurtig->setVisible(false);
    m_fraStart->setVisible(false);

    // The size must be set before centring, which works from the window's current dimensions.
    setFixedSize(g.width, kClientHeight);
    centreOnScreen();

    const bool ok = exec() == QDialog::Accepted;
    // The text is handed over even after Nei or Escape, so the caller has to check the return
    // value before using it. A null answer is accepted.
    if (kind == 2 && answer)
        *answer = m_letStr->text();
    hide();
    return ok;
}

void TMsgForm::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is known only once the window is up; until then it is the client area.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

// Runs at each showing. Taking the focus after the base class has handled the event means the
// input line does not start with it either.
void TMsgForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen();
    setFocus(Qt::OtherFocusReason);
}

} // namespace orvika::gui::foundation
