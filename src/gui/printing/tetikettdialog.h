#pragma once
// "Utskrift av adresse-etiketter": the label sheet's counts, pitches and margins with a
// sketch of the margins, the label font, and what to print (one sheet of the current
// company, or the whole table by company kind). Closing stores the seven sheet values.

#include "printing/labels.h"
#include "printing/labeltemplates.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace orvika::core::storage {
class Table;
class DataSource;
} // namespace orvika::core::storage

namespace orvika::gui::widgets {
class DataNavigator;
}

namespace orvika::gui::printing {

// The margin sketch: the paper and the printable area inside the margins, one pixel per mm.
class MarginSketch : public QWidget {
    Q_OBJECT
public:
    explicit MarginSketch(QWidget* parent = nullptr);
    void setMargins(int left, int top, int bottom);
    QRect innerRect() const;
    QRect paperRect() const { return QRect(8, 8, 60, 80); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_left = 0, m_top = 0, m_bottom = 0;
};

class TEtikettDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEtikettDialog(core::storage::Table& companies, QWidget* parent = nullptr);
    ~TEtikettDialog() override;

    // The run the controls describe.
    core::printing::LabelRun labelRun() const;
    core::printing::LabelSheet sheet() const;

    QLineEdit* acrossEdit() const { return m_across; }
    QLineEdit* downEdit() const { return m_down; }
    QLineEdit* pitchXEdit() const { return m_pitchX; }
    QLineEdit* pitchYEdit() const { return m_pitchY; }
    QSlider* leftSlider() const { return m_left; }
    QSlider* topSlider() const { return m_top; }
    QSlider* bottomSlider() const { return m_bottom; }
    QCheckBox* wholeTableBox() const { return m_wholeTable; }
    QCheckBox* fromStartBox() const { return m_fromStart; }
    QCheckBox* kindBox(int i) const { return m_kinds[i]; }
    QGroupBox* kindGroup() const { return m_kindGroup; }
    widgets::DataNavigator* navigator() const { return m_navigator; }
    QLabel* marginLabel() const { return m_marginLabel; }
    MarginSketch* sketch() const { return m_sketch; }
    QSpinBox* startAtBox() const { return m_startAt; }
    // "Arktype": the sheets of the installed catalogue; hidden when there is none.
    QComboBox* sheetBox() const { return m_sheets; }
    void ArktypeChange(int item);
    core::printing::CanvasFont labelFont() const { return m_font; }
    void setLabelFont(const core::printing::CanvasFont& f) { m_font = f; }

    // Shows the dialog and, after "Skriv ut", prints the labels; the number printed.
    static int Run(core::storage::Table& companies, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setSheet(const core::printing::LabelSheet& sheet);
    void MarginsChange();
    void HeleTabellenClick();
    void FontClick();

    core::storage::Table& m_companies;
    core::storage::DataSource* m_ownSource = nullptr;
    QLineEdit* m_across = nullptr;
    QLineEdit* m_down = nullptr;
    QLineEdit* m_pitchX = nullptr;
    QLineEdit* m_pitchY = nullptr;
    QSlider* m_left = nullptr;
    QSlider* m_top = nullptr;
    QSlider* m_bottom = nullptr;
    QLabel* m_marginLabel = nullptr;
    MarginSketch* m_sketch = nullptr;
    QCheckBox* m_wholeTable = nullptr;
    QCheckBox* m_fromStart = nullptr;
    QCheckBox* m_kinds[3] = {};
    QGroupBox* m_kindGroup = nullptr;
    QSpinBox* m_startAt = nullptr;
    QComboBox* m_sheets = nullptr;
    QList<core::printing::SheetTemplate> m_templates;
    widgets::DataNavigator* m_navigator = nullptr;
    core::printing::CanvasFont m_font;
    bool m_saved = false;
};

} // namespace orvika::gui::printing
