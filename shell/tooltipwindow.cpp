/*
 * Shows a short text in a borderless window that is always as large as the text needs. The
 * constructor places it from a given point; later setText finds that point again from the current
 * geometry, so no anchor is stored. Each change of size reaches the label through resizeEvent. The
 * window deletes itself when closed, so a plain pointer to it must not be used afterwards.
 */
#include "shell/tooltipwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>

#include "shell/boundfields.h"

TooltipWindow::TooltipWindow(const QString& text, QPoint point)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setWindowOpacity(0.9);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 0.75));
  pal.setColor(QPalette::ToolTipBase, QColor::fromRgbF(1, 1, 0.75));
  setPalette(pal);
  setAutoFillBackground(true);
  label_ = new QLabel(text, this);
  label_->setTextInteractionFlags(Qt::NoTextInteraction);
  label_->setContentsMargins(0, 0, 0, 0);
  label_->setMargin(0);
  label_->setIndent(0);
  // The label must exist by now, as sizeFor reads its font. A text 56 wide and 14 high at (200,
  // 100) gives a window of 60 by 14 with its corner at (170, 86).
  QSize size = sizeFor(text);
  setGeometry(point.x() - size.width() / 2, point.y() - size.height(), size.width(), size.height());
  // Hidden while another program is active, shown again on return.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    setVisible(state == Qt::ApplicationActive);
  });
  show();
  raise();
}

QSize TooltipWindow::sizeFor(const QString& text) const {
  QFontMetrics metrics(label_->font());
  return {metrics.horizontalAdvance(text) + 4, metrics.height()};
}

void TooltipWindow::setValue(double value) { setText(NumberText(value)); }

void TooltipWindow::setText(const QString& text) {
  label_->setText(text);
  QRect old = geometry();
  QSize size = sizeFor(text);
  // Halved as an integer like the new width below, so an odd width causes no drift: 61 takes off
  // 30 and adds 30 back.
  int centre = old.left() + old.width() / 2;
  // QRect::bottom() is one less than this sum and would move the window up by one with every
  // change.
  int bottom = old.top() + old.height();
  setGeometry(centre - size.width() / 2, bottom - size.height(), size.width(), size.height());
}

QString TooltipWindow::stringAndPosition(QPoint& topLeft) const {
  topLeft = geometry().topLeft();
  return label_->text();
}

void TooltipWindow::resizeEvent(QResizeEvent* event) {
  // The text field resizes with the window.
  label_->setGeometry(0, 0, event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}
