// Qt's own dialogs speak Norwegian with the texts the program ships.

#include "foundation/appsetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace gf = orvika::gui::foundation;

namespace {

// Every caption, label and button text a window shows, its menus' items included.
QStringList textsOf(QWidget* w) {
    // The title goes in first because the colour and font cases look for it among the texts.
    QStringList out{w->windowTitle()};
    // findChildren searches the whole tree below the widget, so labels inside nested groups are
    // found too.
    for (auto* l : w->findChildren<QLabel*>())
        out << l->text();
    for (auto* b : w->findChildren<QAbstractButton*>())
        out << b->text();
    // Menus below the window are read here. An item such as "&Angre", a tab and a shortcut is cut
    // at the tab and leaves "&Angre".
    for (auto* m : w->findChildren<QMenu*>())
        for (auto* a : m->actions())
            out << a->text().section(QLatin1Char('\t'), 0, 0);
    // When the widget is itself a menu, as in the EditMenu case, findChildren does not return it,
    // so its items are read from its own actions.
    for (auto* a : w->actions())
        out << a->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    return out;
}

// One dialog and some of the texts it has to show. The texts keep their ampersands, so a shortcut
// letter that moves to another place in the word fails the case too.
struct DialogCase {
    const char* name;
    // A function instead of a finished widget: a widget may only be made once the application
    // object exists, and it should look up its texts after the translations are installed. The
    // caller owns the result.
    std::function<QWidget*()> make;
    std::vector<const char*> texts;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class QtTranslationsTest : public ::testing::TestWithParam<DialogCase> {};

// The widget is never shown; its texts are read straight after construction.
TEST_P(QtTranslationsTest, DialogShowsNorwegianTexts) {
    ASSERT_TRUE(gf::InstallQtTranslations(*qApp));
    const DialogCase& c = GetParam();
    std::unique_ptr<QWidget> w(c.make());
    const QStringList texts = textsOf(w.get());
    // contains() compares whole strings, so part of a caption is not enough. EXPECT lets the loop
    // go on, and one run lists each missing text together with what was found.
    for (const char* t : c.texts)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t)))
            << t << " not in " << texts.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, QtTranslationsTest,
    ::testing::Values(DialogCase{"File",
                                 [] {
                                     auto* d = new QFileDialog;
                                     // Only Qt's own version of the dialog is built of child
                                     // widgets that textsOf can read; a native one belongs to the
                                     // platform.
                                     d->setOption(QFileDialog::DontUseNativeDialog);
                                     // Save mode gives the accept button the text "&Lagre"; in the
                                     // default open mode it would be the word for opening.
                                     d->setAcceptMode(QFileDialog::AcceptSave);
                                     return d;
                                 },
                                 {"Se i:", "Fil&navn:", "Filtype:", "&Lagre", "Avbryt"}},
                      DialogCase{"Colour",
                                 [] {
                                     auto* d = new QColorDialog;
                                     d->setOption(QColorDialog::DontUseNativeDialog);
                                     return d;
                                 },
                                 {"Velg farge", "&Rød:", "Bl&å:", "&Grunnfarger",
                                  "&Legg til egne farger", "OK", "Avbryt"}},
                      DialogCase{
                          "Font",
                          [] {
                              auto* d = new QFontDialog;
                              d->setOption(QFontDialog::DontUseNativeDialog);
                              return d;
                          },
                          {"Velg skrift", "&Skrift", "Skrift&stil", "S&tørrelse", "&Understreket"}},
                      DialogCase{"Buttons",
                                 [] {
                                     return new QDialogButtonBox(QDialogButtonBox::Yes |
                                                                 QDialogButtonBox::No |
                                                                 QDialogButtonBox::Close);
                                 },
                                 {"&Ja", "&Nei", "Lukk"}},
                      DialogCase{"EditMenu",
                                 [] {
                                     // It is static because the menu is read after this function
                                     // has returned; a local field would be gone by then.
                                     static QLineEdit edit; // the menu's items belong to it
                                     return edit.createStandardContextMenu();
                                 },
                                 {"&Angre", "Klipp &ut", "&Kopier", "&Lim inn", "Merk alt"}}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

} // namespace
