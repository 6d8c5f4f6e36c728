#pragma once
// The program's about box, with the way to the system information window and the updater.

#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;

namespace orvika::gui::foundation {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // The system information window lives in another subsystem; it registers how to open
    // itself here. Until one is registered the button stays disabled.
    using SystemInfoOpener = std::function<void(QWidget* parent)>;
    static void setSystemInfoOpener(SystemInfoOpener opener);
    static bool hasSystemInfoOpener();

    // The text after the version number that tells this build apart.
    static QString buildTag();

protected:
    TAboutBox(const QString& objectName, const QStringList& lines, QWidget* parent);

private:
    void build(const QStringList& lines);
    void systemInfoClicked();
    void updateClicked();

    QPushButton* m_systemInfo = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace orvika::gui::foundation
