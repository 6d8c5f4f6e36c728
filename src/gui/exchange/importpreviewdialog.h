#pragma once
// What an import is about to do, before anything is written: one row per company of the
// file (new, a likely duplicate of a company of the register, or empty), each with its
// choice (add, merge, skip), which the user may change per row or for every duplicate.

#include "exchange/addressimport.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace orvika::gui::exchange {

class ImportPlanModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Line, Company, Contact, Town, Mail, Status, Choice, ColumnCount };
    explicit ImportPlanModel(core::exchange::ImportPlan& plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void chooseForDuplicates(core::exchange::ImportChoice choice);
    static QString ChoiceText(core::exchange::ImportChoice c);

private:
    core::exchange::ImportPlan& m_plan;
};

class TImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    TImportPreviewDialog(core::exchange::ImportPlan& plan, QWidget* parent = nullptr);
    QTableView* table() const { return m_table; }

private:
    void updateSummary();

    core::exchange::ImportPlan& m_plan;
    ImportPlanModel* m_model;
    QTableView* m_table;
    QLabel* m_summary;
};

} // namespace orvika::gui::exchange
