#pragma once
// The windows of this folder keep their place in the per-user file under their own name.

class QWidget;
class QString;

namespace orvika::gui::documents {

void RestorePlacement(QWidget* window, const QString& name);
void SavePlacement(QWidget* window, const QString& name);

} // namespace orvika::gui::documents
