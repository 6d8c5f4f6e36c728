#pragma once
// "Brattoli systeminformasjon": where the program keeps its files and what it runs on, with
// one-click access to the settings files, the log, the hosts file and the working folders.

#include "tools/sysinfo.h"

#include <QDialog>
#include <QLabel>

class QTabWidget;

namespace orvika::gui::tools {

// A text that opens something when clicked. Its text is always plain: paths and arguments
// come from outside and are never read as markup.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
};

class TSysInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TSysInfoForm(QWidget* parent = nullptr);
    const core::tools::SystemInfo& info() const { return m_info; }
    QTabWidget* pages() const { return m_pages; }

private:
    QWidget* programPage();
    QWidget* filesPage();
    QWidget* systemPage();
    QWidget* fileDbPage();
    QWidget* vindralPage();
    QWidget* specialPage();
    QWidget* reportPage();
    // A link to a file or folder; disabled when it does not exist.
    LinkLabel* pathLink(QWidget* parent, const char* name, const QString& path);

    core::tools::SystemInfo m_info;
    QTabWidget* m_pages = nullptr;
};

// Creates the window, shows it modally and releases it.
void ShowSystemInfo(QWidget* parent);

} // namespace orvika::gui::tools
