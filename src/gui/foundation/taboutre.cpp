/*
 * Supplies the editor's own object name and text lines to the protected TAboutBox constructor,
 * which creates the labels and buttons; no behaviour is added here.
 */
#include "taboutre.h"

namespace orvika::gui::foundation {

TAboutRE::TAboutRE(QWidget* parent)
    : TAboutBox(QStringLiteral("AboutRE"),
                {QStringLiteral("Rich Editor versjon 4.98.364 ") + buildTag(),
                 QStringLiteral("30.01.2011"), QStringLiteral("Client / Server"),
                 QStringLiteral("Utviklet av Brattoli"),
                 QStringLiteral("Brukerstøtte: se Hjelp i firmaregisteret")},
                parent) {}

} // namespace orvika::gui::foundation
