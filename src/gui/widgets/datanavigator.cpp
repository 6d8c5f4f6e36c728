/*
 * Builds a row of tool buttons and turns each click into a call on the source's table. Both a
 * user's click and click() end in run, which asks beforeAction, performs the action under
 * GuardedCall, refreshes the enabled states and then emits clicked. updateButtons works out those
 * states from the table alone, and is also driven by the source's three change signals. The
 * button, visibility and face arrays are all indexed by the Button enum, so their order must agree
 * with it.
 */
#include "datanavigator.h"

#include "fieldlink.h"

#include "storage/table.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QStyle>
#include <QToolButton>

namespace orvika::gui::widgets {

using namespace core::storage;

namespace {

// The constructor picks a face by position, so the rows of kFaces must stand in the order of the
// Button enum; a new button needs its row at the same index.
struct ButtonFace {
    const char* glyph; // when the icon theme has no icon for it
    const char* hint;
    const char* name;
    const char* icon; // freedesktop icon name
};

// The hints the register's windows show.
constexpr ButtonFace kFaces[DataNavigator::ButtonCount] = {
    {"|\u25C0", "Første", "first", "go-first"},
    {"\u25C0", "Forrige", "prior", "go-previous"},
    {"\u25B6", "Neste", "next", "go-next"},
    {"\u25B6|", "Siste", "last", "go-last"},
    {"+", "Ny", "insert", "list-add"},
    {"\u2212", "Slett", "delete", "list-remove"},
    {"\u270E", "Rediger", "edit", "document-edit"},
    {"\u2714", "Lagre", "post", "document-save"},
    {"\u2716", "Avbryt", "cancel", "dialog-cancel"},
    {"\u21BB", "Oppdater data", "refresh", "view-refresh"},
};

} // namespace

DataNavigator::DataNavigator(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kFaces[i].name));
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(kFaces[i].icon));
        if (icon.isNull()) {
            b->setText(QString::fromUtf8(kFaces[i].glyph));
        } else {
            b->setIcon(icon);
            b->setIconSize(QSize(16, 16));
        }
        b->setToolTip(QString::fromUtf8(kFaces[i].hint));
        b->setAccessibleName(QString::fromUtf8(kFaces[i].hint));
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus); // the focus stays in the edit being typed in
        const Button which = Button(i);
        connect(b, &QToolButton::clicked, this, [this, which] { run(which); });
        row->addWidget(b);
        m_buttons[i] = b;
        // The wish is kept apart from the widget because QWidget::isVisible() is false for a child
        // until its window is shown; isButtonVisible can therefore answer before that.
        m_visible[i] = which != Refresh;
        b->setVisible(m_visible[i]);
    }
    updateButtons();
}

// Signals of the former source are cut first, or it would go on refreshing a navigator that no
// longer shows it. A null source is accepted and leaves the buttons disabled.
void DataNavigator::setDataSource(DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::recordChanged, this, &DataNavigator::updateButtons);
        connect(source, &DataSource::dataChanged, this, &DataNavigator::updateButtons);
        connect(source, &DataSource::stateChanged, this, &DataNavigator::updateButtons);
    }
    updateButtons();
}

// The list works as a set: a button missing from it is hidden, and its order or repeats change
// nothing, since the buttons keep their places in the layout.
void DataNavigator::setVisibleButtons(const QList<Button>& buttons) {
    for (int i = 0; i < ButtonCount; ++i) {
        m_visible[i] = buttons.contains(Button(i));
        m_buttons[i]->setVisible(m_visible[i]);
    }
}

bool DataNavigator::isButtonVisible(Button b) const {
    return m_visible[b];
}

void DataNavigator::setHint(Button b, const QString& hint) {
    m_buttons[b]->setToolTip(hint);
    m_buttons[b]->setAccessibleName(hint);
}

QString DataNavigator::hint(Button b) const {
    return m_buttons[b]->toolTip();
}

void DataNavigator::updateButtons() {
    Table* t = m_source ? m_source->table() : nullptr;
    // A missing source, a missing table, a closed table or a disabled source makes this false, and
    // each state below builds on it, so t is not touched when null.
    const bool active = t && t->active() && m_source->enabled();
    const bool editing =
        active && (t->state() == Table::State::Edit || t->state() == Table::State::Insert);
    const bool writable = active && !t->readOnly();
    const bool hasRecord = active && t->bookmark().isValid();
    m_buttons[First]->setEnabled(active && !t->bof());
    m_buttons[Prior]->setEnabled(active && !t->bof());
    m_buttons[Next]->setEnabled(active && !t->eof());
    m_buttons[Last]->setEnabled(active && !t->eof());
    m_buttons[Insert]->setEnabled(writable);
    m_buttons[Delete]->setEnabled(writable && hasRecord);
    // On a valid row of a writable table in Browse state, Edit is enabled while Post and Cancel
    // are not; once the table is in Edit state the three swap over.
    m_buttons[Edit]->setEnabled(writable && !editing && hasRecord);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(active);
}

// isEnabled() is also false when a parent widget is disabled, so a call from code is then ignored
// just as a mouse click would be.
void DataNavigator::click(Button b) {
    if (m_buttons[b]->isEnabled())
        run(b);
}

// With no table, or when beforeAction returns false, nothing runs and clicked is not emitted. An
// empty beforeAction lets the action through.
void DataNavigator::run(Button b) {
    Table* t = m_source ? m_source->table() : nullptr;
    if (!t || (beforeAction && !beforeAction(b)))
        return;
    // The result is not looked at, so the button states are refreshed and clicked is emitted after
    // a failed table call too.
    core::database::GuardedCall([&] {
        switch (b) {
        case First:
            t->first();
            break;
        case Prior:
            t->prior();
            break;
        case Next:
            t->next();
            break;
        case Last:
            t->last();
            break;
        case Insert:
            t->insert();
            break;
        case Delete:
            if (t->state() == Table::State::Insert)
                t->cancel(); // a new record not yet saved is simply dropped
            else
                t->remove();
            break;
        case Edit:
            t->edit();
            break;
        case Post:
            t->post();
            break;
        case Cancel:
            t->cancel();
            break;
        case Refresh:
            t->refresh();
            break;
        // Not an action but the number of buttons; it is listed so that the switch names each
        // enumerator.
        case ButtonCount:
            break;
        }
    });
    // bof/eof change without a signal when a move goes nowhere.
    updateButtons();
    emit clicked(b);
}

} // namespace orvika::gui::widgets
