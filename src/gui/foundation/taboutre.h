#pragma once
// The rich text editor's own about box: the same buttons, its own version line.

#include "taboutbox.h"

namespace orvika::gui::foundation {

class TAboutRE : public TAboutBox {
    Q_OBJECT
public:
    explicit TAboutRE(QWidget* parent = nullptr);
};

} // namespace orvika::gui::foundation
