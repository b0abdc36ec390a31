#pragma once

#include <QColor>
#include <QWidget>

// A filled circle, 7 x 7 by default, in a status colour.
class StatusDot : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour)
public:
    explicit StatusDot(const QColor &colour, int diameter = 7, QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};
