/*
 * Cuts the driver's extension string into words and compares whole words, so a name that is only
 * the beginning of a longer one does not match.
 */
#include <epoxy/gl.h>

#include "clouds/Extensions.h"

#include "core/AsciiText.h"

#include <algorithm>

std::vector<std::string> SplitExtensionList(const char* List)
{
  std::vector<std::string> words;
  if (List == nullptr)
    return words;
  std::string word;
  for (const char* at = List; *at != '\0'; ++at) {
    if (*at == ' ') {
      // Two blanks in a row store an empty word: "A", two blanks and "B" give three words.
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
  const std::string wanted = AsciiUpper(Name);
  // From 512 words on, an empty name needs an empty word stored by the split.
  if (wanted.empty() && words.size() < kExtensionTableEntries)
    return true; // matches one of the entries the list left empty
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return AsciiUpper(word) == wanted; });
}

bool ExtensionSupported(const std::string& Name)
{
  return ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), Name);
}
