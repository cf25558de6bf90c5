#pragma once
// Control 1011: the current battery picture, stretched to the control with smooth scaling and the
// picture's magenta pixels left transparent.

#include <QImage>
#include <QWidget>

class CBatteryView : public QWidget {
    Q_OBJECT

public:
    explicit CBatteryView(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetPicture(const QImage& picture); // a 160 x 90 picture with magenta as the transparent colour
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture; // magenta already made transparent
};
