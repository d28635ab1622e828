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

std::optional<std::uint32_t> QtPickColour(std::uint32_t initial, const std::string& title)
{
  const QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
  QColorDialog dialog(start);
  dialog.setWindowTitle(QString::fromStdString(title));
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QColor chosen = dialog.selectedColor();
  return std::uint32_t(chosen.red()) | (std::uint32_t(chosen.green()) << 8) |
         (std::uint32_t(chosen.blue()) << 16);
}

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
  messageBoxSlot() = function ? std::move(function) : MessageBoxFunction(QtMessageBox);
  return previous;
}

std::optional<std::uint32_t> PickColour(std::uint32_t initial, const std::string& title)
{
  return pickColourSlot()(initial, title);
}

PickColourFunction SetPickColourFunction(PickColourFunction function)
{
  PickColourFunction previous = std::move(pickColourSlot());
  pickColourSlot() = function ? std::move(function) : PickColourFunction(QtPickColour);
  return previous;
}
