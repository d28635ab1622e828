#include "platform/Resources.h"

#include <QFile>
#include <QString>

ResourceLookup FindResource(const std::string& type, const std::string& name)
{
  ResourceLookup lookup;
  // An empty name matches no resource, even if a folder of that type exists.
  if (name.empty() || type.empty())
    return lookup;
  QFile file(QString::fromStdString(":/" + type + "/" + name));
  if (!file.exists())
    return lookup;
  if (!file.open(QIODevice::ReadOnly)) {
    lookup.result = ResourceLookup::Result::Unreadable;
    return lookup;
  }
  const QByteArray data = file.readAll();
  lookup.result = ResourceLookup::Result::Found;
  lookup.bytes.assign(data.begin(), data.end());
  return lookup;
}

// A name without "." has no resource name, and so matches no resource.
std::string ResourceNameOf(const std::string& fileName)
{
  const std::size_t dot = fileName.find('.');
  return dot == std::string::npos ? std::string() : fileName.substr(0, dot);
}
