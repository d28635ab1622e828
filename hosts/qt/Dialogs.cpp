#include "hosts/qt/Dialogs.h"

#include "hosts/qt/TitleBar.h"

#include <QColorDialog>
#include <QMessageBox>
#include <QString>

namespace {

// The texts keep the line ends they are written with, a carriage return alone
// among them; Qt's box breaks a line only at a line feed. Shown as plain text,
// so that a file name with "<" in it is not taken for markup.
QString shownText(const std::string& text)
{
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

} // namespace

void QtMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                  TitleBar titleBar)
{
  QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(caption), shownText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  const DialogTitleBar bar(box, titleBar);
  box.exec();
}

std::optional<PanelColor> QtPickColour(PanelColor initial, const std::string& title,
                                       TitleBar titleBar)
{
  QColorDialog dialog(QColor(initial.Red(), initial.Green(), initial.Blue()));
  dialog.setWindowTitle(QString::fromStdString(title));
  const DialogTitleBar bar(dialog, titleBar);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QColor chosen = dialog.selectedColor();
  return PanelColor::FromRGB(std::uint8_t(chosen.red()), std::uint8_t(chosen.green()),
                             std::uint8_t(chosen.blue()));
}
