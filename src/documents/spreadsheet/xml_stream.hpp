#pragma once
// A streaming XML reader (expat) for sheet parts that may be far larger than memory allows.

#include <exception>
#include <string_view>

namespace od::documents {

// Element names arrive without their namespace prefix or URI.
// With namespaces off, expat leaves names as written ("x:c") and the prefix is cut off instead: much
// less work per element, for large parts whose names never depend on which namespace they are in.
enum class Namespaces { On, Off };
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const char** attributes) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view chunk) {}
};

// The local part of a name as expat reports it: "uri|local" with namespaces on, "prefix:local" off.
std::string_view local_name(const char* name);
// The namespace URI of such a name, empty when it has none.
std::string_view name_space(const char* name);
// An attribute's value by local name (and namespace URI when given), or nullptr.
const char* attribute(const char** attributes, std::string_view name, std::string_view uri = {});

class XmlParser {
 public:
  explicit XmlParser(XmlHandler& handler, Namespaces namespaces = Namespaces::On);
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;
  // Throws WorkbookError on malformed XML, on a document type declaration, and rethrows what a
  // handler threw.
  void feed(const char* data, std::size_t size, bool last);

  struct State;  // shared with expat's callbacks

 private:
  State* state_;
};

}  // namespace od::documents
