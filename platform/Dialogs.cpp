/*
 * Sends each request for a message box or a colour through a replaceable function held in a slot,
 * which starts out with the Qt version. Callers reach whatever the slot holds at that moment. The
 * setters swap its content and hand back the earlier function, so that a caller can put it back
 * afterwards.
 */
#include "platform/Dialogs.h"

#include <QColorDialog>
#include <QMessageBox>
#include <QString>

namespace {

void QtMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
  QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

std::optional<PanelColor> QtPickColour(PanelColor initial, const std::string& title)
{
  QColorDialog dialog(QColor(initial.Red(), initial.Green(), initial.Blue()));
  dialog.setWindowTitle(QString::fromStdString(title));
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QColor chosen = dialog.selectedColor();
  return PanelColor::FromRGB(std::uint8_t(chosen.red()), std::uint8_t(chosen.green()),
                             std::uint8_t(chosen.blue()));
}

// A static inside a function is built on first use, so the slot is ready even for a call made
// while other statics are being initialised.
MessageBoxFunction& messageBoxSlot()
{
  static MessageBoxFunction slot = QtMessageBox;
  return slot;
}

PickColourFunction& pickColourSlot()
{
  static PickColourFunction slot = QtPickColour;
  return slot;
}

} // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
  messageBoxSlot()(text, caption, icon);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function)
{
  MessageBoxFunction previous = std::move(messageBoxSlot());
  // The move above leaves the slot's content unspecified, so it has to be assigned again whether
  // or not a function was given.
  messageBoxSlot() = function ? std::move(function) : MessageBoxFunction(QtMessageBox);
  return previous;
}

std::optional<PanelColor> PickColour(PanelColor initial, const std::string& title)
{
  return pickColourSlot()(initial, title);
}

PickColourFunction SetPickColourFunction(PickColourFunction function)
{
  PickColourFunction previous = std::move(pickColourSlot());
  pickColourSlot() = function ? std::move(function) : PickColourFunction(QtPickColour);
  return previous;
}
