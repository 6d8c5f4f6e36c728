#pragma once
// Small makers for the controls of the main window's pages.

#include "widgets/datacheckbox.h"
#include "widgets/datalineedit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QWidget>

namespace orvika::gui::register_ {

// The fields of a page in a block of readable width at the page's top left, so that a large
// window does not stretch them across an empty page.
constexpr int kFormMaxWidth = 720;

inline QGridLayout* boundedGrid(QWidget* page, int maxWidth = kFormMaxWidth) {
    auto* form = new QWidget(page);
    form->setObjectName(page->objectName() + QStringLiteral("Form"));
    form->setMaximumWidth(maxWidth);
    form->setMouseTracking(page->hasMouseTracking());
    auto* outer = new QHBoxLayout(page);
    outer->addWidget(form, 1);
    outer->addStretch(0);
    auto* g = new QGridLayout(form);
    g->setContentsMargins(0, 0, 0, 0);
    return g;
}

inline widgets::DataLineEdit* lineEdit(QWidget* parent, const QString& field, bool bold = false) {
    auto* e = new widgets::DataLineEdit(parent);
    e->setObjectName(field);
    e->setDataField(field);
    if (bold) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    return e;
}

inline widgets::DataCheckBox* checkBox(QWidget* parent, const QString& field,
                                       const QString& caption) {
    auto* c = new widgets::DataCheckBox(caption, parent);
    c->setObjectName(field);
    c->setDataField(field);
    return c;
}

} // namespace orvika::gui::register_
