// The entity names of the component library's HTML label support: "nbsp" (a plain
// space), the four markup characters, then the ISO 8859-1 characters 161 to 251 in code
// order, each as its one byte of that code page.
#pragma once

struct TVxHtmlEntity {
  const char* Name;
  const char* Text;
};

constexpr int kVxHtmlEntityCount = 96;
extern const TVxHtmlEntity VxHtmlEntities[kVxHtmlEntityCount];
