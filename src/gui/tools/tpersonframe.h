#pragma once
// One employee as a card: picture, name, position, initials, address, telephones and the
// e-mail address, which starts a new mail when clicked. Read-only.

#include <QWidget>

class QLabel;

namespace orvika::core::storage {
class DataSource;
}
namespace orvika::gui::widgets {
class DataPicture;
}

namespace orvika::gui::tools {

class LinkLabel;

class TPersonFrame : public QWidget {
    Q_OBJECT
public:
    explicit TPersonFrame(QWidget* parent = nullptr);
    void setDataSource(core::storage::DataSource* source);

    // Shows the current employee again.
    void showRecord();
    // The click on the e-mail address: a plain address only goes to the mail launcher.
    void EpostClick();

private:
    QLabel* text(const char* name, bool centred);

    core::storage::DataSource* m_source = nullptr;
    widgets::DataPicture* m_picture = nullptr;
    QLabel* m_navn = nullptr;
    QLabel* m_stilling = nullptr;
    QLabel* m_initialer = nullptr;
    QLabel* m_adr = nullptr;
    QLabel* m_poststed = nullptr;
    QLabel* m_telefon = nullptr;
    QLabel* m_mobil = nullptr;
    LinkLabel* m_epost = nullptr;
};

// An address a mail program can take as it is: one "@", no blanks, quotes, angle brackets,
// commas or control characters.
bool IsPlainMailAddress(const QString& address);

} // namespace orvika::gui::tools
