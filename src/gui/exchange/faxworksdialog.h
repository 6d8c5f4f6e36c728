#pragma once
// The file window of the FaxWorks export: an open window that also takes a name that is
// not there yet, after asking whether to create it.

#include <QString>

class QWidget;

namespace orvika::gui::exchange {

// The chosen file (the ".PBK" extension added when none is typed); empty when cancelled or
// when the user does not want a missing file created.
QString ChooseFaxWorksFile(QWidget* parent, const QString& start);

} // namespace orvika::gui::exchange
