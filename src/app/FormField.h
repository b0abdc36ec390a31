#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// One labelled entry field: a muted caption above a single-line field in the
// monospaced body font, showing a placeholder while empty.
class FormField : public QWidget {
    Q_OBJECT
public:
    FormField(const QString &title, const QString &placeholder, int spacing, QWidget *parent = nullptr);

    QString title() const;
    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    // The large control size: a taller field.
    void setLarge(bool large);

signals:
    void textEdited();

private:
    QLabel *m_title;
    QLineEdit *m_edit;
};
