#include <epoxy/gl.h>

#include "clouds/Extensions.h"

#include <algorithm>

namespace {

// Only a to z change: a byte above 127 is not a letter here, whatever the
// locale says.
std::string asciiUpper(std::string text)
{
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return text;
}

} // namespace

std::vector<std::string> SplitExtensionList(const char* List)
{
  std::vector<std::string> words;
  if (List == nullptr)
    return words;
  std::string word;
  for (const char* at = List; *at != '\0'; ++at) {
    if (*at == ' ') {
      words.push_back(word);
      word.clear();
    } else {
      word += *at;
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

bool ExtensionListed(const char* List, const std::string& Name)
{
  const std::vector<std::string> words = SplitExtensionList(List);
  const std::string wanted = asciiUpper(Name);
  if (wanted.empty() && words.size() < kExtensionTableEntries)
    return true; // matches one of the entries the list left empty
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return asciiUpper(word) == wanted; });
}

bool ExtensionSupported(const std::string& Name)
{
  return ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), Name);
}
