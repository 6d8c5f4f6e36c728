// Actions other windows register for the main window: what is registered becomes enabled and
// runs with the window's context; what is not stays as the window made it.

#include "core/register/registerfixture.h"

#include "foundation/actionregistry.h"
#include "register/tfirmadialog.h"
#include "settings/settings.h"
#include "widgets/datalineedit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace cs = orvika::core::settings;
namespace gf = orvika::gui::foundation;
using orvika::core::storage::Table;
using orvika::gui::register_::TFirmadialog;

namespace {

// Checks how contributions in a registry turn into working menu items, buttons, shortcuts and
// double-clicks in the main window. A test fills m_actions first and then calls open(), which
// hands the registry to the window. Handlers made by recording() append to m_runs, so the order
// and context of the runs can be compared as one list. The two companies differ in kind: Alfa is a
// customer, Beta a supplier.
class ActionRegistryTest : public orvika::test::RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        addCompany(
            {{"Navn", "Alfa Bygg"}, {"Nr", 12001}, {"Kunde", true}, {"E_Mail", "post@alfa.no"}});
        addCompany({{"Navn", "Beta Rør"}, {"Nr", 20001}, {"Leverandor", true}});
        firma().first();
    }
    void TearDown() override {
        // The window holds pointers to the data module and the registry, so it goes before the
        // fixture takes its tables down.
        m_window.reset();
        RegisterTest::TearDown();
    }

    TFirmadialog& open() {
        m_window = std::make_unique<TFirmadialog>(nullptr, m_actions);
        m_window->setDataModule(m_dm.get());
        m_window->show();
        // EXPECT and not ASSERT: the fatal form returns without a value, which this function
        // cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    // A contribution that records each run: the company's name and the page at that moment.
    gf::ActionContribution recording(const QString& tag) {
        gf::ActionContribution c;
        // The tag is captured by copy because the handler runs long after recording() has
        // returned.
        c.trigger = [this, tag](const gf::ActionContext& ctx) {
            EXPECT_EQ(ctx.parent, m_window.get());
            EXPECT_EQ(ctx.dataModule, m_dm.get());
            // Fatal, so the handler stops here before the company is used below.
            ASSERT_EQ(ctx.company, &firma());
            m_runs << tag + QLatin1Char(':') +
                          ctx.company->field(QStringLiteral("Navn")).asString() + QLatin1Char(':') +
                          ctx.page;
        };
        return c;
    }

    // Returns null as soon as one part of the path has no match, so callers can assert on it.
    // "Fil/Utskrift/Telefonliste" is looked up in the menu bar, then in Fil, then in Utskrift.
    QAction* item(const QString& path) {
        // Walks the menus by their captions without '&' marks.
        const QStringList parts = path.split(QLatin1Char('/'));
        QList<QAction*> level = m_window->menuBar()->actions();
        QAction* found = nullptr;
        for (const QString& part : parts) {
            found = nullptr;
            for (QAction* a : level)
                if (gf::CaptionPathElement(a->text()) == part)
                    found = a;
            if (!found)
                return nullptr;
            if (found->menu())
                level = found->menu()->actions();
        }
        return found;
    }
    template <typename T> T* child(const char* name) {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }

    // Declared before the window, so the registry outlives it even without the reset in TearDown.
    gf::ActionRegistry m_actions;
    std::unique_ptr<TFirmadialog> m_window;
    // One entry per run as tag:company:page, for example "liste:Beta Rør:NavnPage".
    QStringList m_runs;
};

TEST_F(ActionRegistryTest, RegisteredMenuItemsAndButtonsRunUnregisteredOnesStayDisabled) {
    auto print = recording(QStringLiteral("liste"));
    // One contribution may serve both a menu item and a button; its handler then runs from either.
    print.menuItem = QStringLiteral("Fil/Utskrift/Telefonliste");
    print.button = QStringLiteral("ListPrintButton");
    m_actions.add(print);
    auto mysql = recording(QStringLiteral("mysql"));
    mysql.menuItem = QStringLiteral("Fil/Eksporter/MySQL");
    m_actions.add(mysql);
    // One without a handler is no working action.
    gf::ActionContribution empty;
    empty.menuItem = QStringLiteral("Fil/Utskrift/Konvolutt");
    m_actions.add(empty);

    open();
    // Moved after opening: the runs must name Beta, which shows that the context is made at the
    // trigger and not when the window opened.
    firma().last();

    struct Case {
        const char* path;
        bool enabled;
    };
    for (const Case& c :
         {Case{"Fil/Utskrift/Telefonliste", true}, Case{"Fil/Eksporter/MySQL", true},
          Case{"Fil/Utskrift/Adresselapper", false}, Case{"Fil/Utskrift/Konvolutt", false},
          Case{"Fil/Importer/V-Card (.vcf)", false}, Case{"Muligheter/Oppgaveliste", false}}) {
        QAction* a = item(QString::fromUtf8(c.path));
        ASSERT_NE(a, nullptr) << c.path;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.path;
        // Qt ignores a trigger on a disabled action, so the four disabled cases add nothing to
        // m_runs.
        a->trigger();
    }
    EXPECT_EQ(child<QToolButton>("ListPrintButton")->isEnabled(), true);
    EXPECT_EQ(child<QToolButton>("LabelButton")->isEnabled(), false);
    child<QToolButton>("ListPrintButton")->click();
    // A disabled button swallows the click too, so the third and last run comes from
    // ListPrintButton.
    child<QToolButton>("LabelButton")->click();
    EXPECT_EQ(m_runs, (QStringList{"liste:Beta Rør:NavnPage", "mysql:Beta Rør:NavnPage",
                                   "liste:Beta Rør:NavnPage"}));
}

TEST_F(ActionRegistryTest, EnabledRuleFollowsPageAndCompany) {
    auto payment = recording(QStringLiteral("giro"));
    payment.menuItem = QStringLiteral("Regnskap/Giroblanketter");
    // The company is tested before its field is read, as the context may carry none.
    payment.enabled = [](const gf::ActionContext& ctx) {
        return ctx.page == QLatin1String("KontobokPage") && ctx.company &&
               ctx.company->field(QStringLiteral("Kunde")).asBoolean();
    };
    m_actions.add(payment);
    open();
    QAction* a = item(QStringLiteral("Regnskap/Giroblanketter"));
    ASSERT_NE(a, nullptr);
    auto* pages = child<QTabWidget>("PageControl");

    struct Step {
        int page;
        bool last;
        bool enabled;
    };
    // Right page and customer together enable the item. Alfa on the name page fails on the page,
    // Beta on the ledger page fails on the kind, and Alfa on the notes page fails on the page
    // again.
    for (const Step& s :
         {Step{TFirmadialog::NavnPage, false, false}, Step{TFirmadialog::KontobokPage, false, true},
          Step{TFirmadialog::KontobokPage, true, false},
          Step{TFirmadialog::NotatPage, false, false}}) {
        pages->setCurrentIndex(s.page);
        if (s.last)
            firma().last();
        else
            firma().first();
        EXPECT_EQ(a->isEnabled(), s.enabled) << s.page << s.last;
        // Triggered from outside (a shortcut, a script) it still asks the rule first.
        a->trigger();
    }
    // Four triggers, one run: the three made while the rule said no left no trace.
    EXPECT_EQ(m_runs, (QStringList{"giro:Alfa Bygg:KontobokPage"}));
}

TEST_F(ActionRegistryTest, ShortcutsNewItemsControlsAndOpeningRun) {
    auto table = recording(QStringLiteral("tabell"));
    table.menuItem = QStringLiteral("Fil/Utskrift/Tabell");
    m_actions.add(table);
    auto extra = recording(QStringLiteral("ny"));
    // Not an item the window has, so caption and menu say what to create and where; it is found
    // below by that caption.
    extra.menuItem = QStringLiteral("EgenEksport");
    extra.caption = QStringLiteral("Egen eksport");
    extra.menu = QStringLiteral("Fil/Eksporter");
    extra.shortcut = QKeySequence(Qt::CTRL | Qt::Key_F9);
    m_actions.add(extra);
    auto mail = recording(QStringLiteral("epost"));
    mail.control = QStringLiteral("E_Mail");
    m_actions.add(mail);
    auto opened = recording(QStringLiteral("åpnet"));
    // Runs from open() itself, which is why its entry comes first in the list.
    opened.onWindowOpened = true;
    m_actions.add(opened);
    // The last one registered for an item wins, also over what the window did itself.
    auto about = recording(QStringLiteral("om"));
    about.menuItem = QStringLiteral("OmProgrammet");
    m_actions.add(about);

    open();
    ASSERT_NE(item(QStringLiteral("Fil/Eksporter/Egen eksport")), nullptr);
    // The window's keys come before the focused edit's own.
    auto* edit = child<orvika::gui::widgets::DataLineEdit>("Navn");
    edit->setFocus();
    // The contribution for Tabell names no shortcut, so this key is the one the window gave its
    // own item.
    QTest::keyClick(edit, Qt::Key_F8, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_F9, Qt::ControlModifier);
    QTest::mouseDClick(child<QWidget>("E_Mail"), Qt::LeftButton);
    item(QStringLiteral("Hjelp/Om programmet"))->trigger();
    // In the order of the triggers: opening, Ctrl+F8, Ctrl+F9, the double-click on the mail field,
    // and the menu item.
    EXPECT_EQ(m_runs, (QStringList{"åpnet:Alfa Bygg:NavnPage", "tabell:Alfa Bygg:NavnPage",
                                   "ny:Alfa Bygg:NavnPage", "epost:Alfa Bygg:NavnPage",
                                   "om:Alfa Bygg:NavnPage"}));
}

} // namespace
