#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

// The one sheet a view presents for its pending value. Opening replaces any
// earlier sheet; when the user dismisses it (Cancel, Escape) the view's
// dismissed step runs; close() is the view clearing its pending value. The
// sheet is a child of the view, so it also goes when the view goes.
template <typename Sheet>
class PendingSheet {
public:
    Sheet *get() const { return m_sheet.data(); }
    Sheet *operator->() const { return m_sheet.data(); }
    explicit operator bool() const { return !m_sheet.isNull(); }

    void open(Sheet *sheet, QObject *context, std::function<void()> dismissed)
    {
        close();
        m_sheet = sheet;
        QObject::connect(sheet, &QDialog::finished, context, [this, sheet, dismissed] {
            if (m_sheet == sheet)
                dismissed();
        });
        sheet->open();
    }

    void close()
    {
        if (Sheet *sheet = m_sheet.data()) {
            m_sheet = nullptr;
            QObject::disconnect(sheet, &QDialog::finished, nullptr, nullptr);
            sheet->hide();
            sheet->deleteLater();
        }
    }

private:
    QPointer<Sheet> m_sheet;
};
