#pragma once
// Whether the driver lists an extension. The list is split into words at
// blanks and compared without regard to the case of ASCII letters; splitting
// and comparing are pure, only ExtensionSupported asks the current context.
#include <cstddef>
#include <string>
#include <vector>

// The table starts with this many empty entries and grows when a list has more
// words, so no word is ever dropped.
constexpr std::size_t kExtensionTableEntries = 512;

// The words of List in order (a null List has none). A blank ends a word and
// stores it even when it is empty; every other byte, tabs and line ends
// included, belongs to the word; a non-empty word left at the end is stored too.
std::vector<std::string> SplitExtensionList(const char* List);

// True when Name equals an entry of List's table after ASCII upper-casing.
// Entries the list did not fill are empty, so an empty Name is found in any
// list of fewer than kExtensionTableEntries words.
bool ExtensionListed(const char* List, const std::string& Name);

// ExtensionListed over GL_EXTENSIONS of the current context; false for a
// non-empty Name when the driver lists nothing.
bool ExtensionSupported(const std::string& Name);
