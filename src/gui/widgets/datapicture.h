#pragma once
// A picture bound to a Graphic field: the bytes of the field (PNG, JPEG, BMP, ...) shown as
// a pixmap, scaled to fit when `stretch` is on. New bytes go into the current record,
// entering edit state first.

#include "fieldlink.h"

#include <QLabel>
#include <QPixmap>

namespace orvika::gui::widgets {

class DataPicture : public QLabel {
    Q_OBJECT
public:
    explicit DataPicture(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    FieldLink& link() { return m_link; }

    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    // The picture of the current record; null when the field is empty or holds no image.
    const QPixmap& picture() const { return m_pixmap; }
    // Stores image bytes in the field; false when the record could not take them.
    bool setPictureData(const QByteArray& bytes);
    bool clearPicture();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showRecord();
    void layoutPixmap();

    FieldLink m_link;
    QPixmap m_pixmap;
    bool m_stretch = false;
};

} // namespace orvika::gui::widgets
