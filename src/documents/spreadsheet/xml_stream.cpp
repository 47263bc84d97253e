#include "documents/spreadsheet/xml_stream.hpp"

#include <expat.h>

#include <cstring>
#include <string>

#include "documents/spreadsheet/workbook_error.hpp"

namespace od::documents {

namespace {
constexpr char kSeparator = '|';
}

std::string_view local_name(const char* name) {
  // A local name holds neither mark, so the last of either ends the URI or the prefix.
  const char* local = name;
  for (const char* p = name; *p != '\0'; ++p)
    if (*p == kSeparator || *p == ':') local = p + 1;
  return std::string_view(local);
}

std::string_view name_space(const char* name) {
  const char* bar = std::strrchr(name, kSeparator);
  return bar != nullptr ? std::string_view(name, static_cast<std::size_t>(bar - name)) : std::string_view();
}

const char* attribute(const char** attributes, std::string_view name, std::string_view uri) {
  for (const char** a = attributes; *a != nullptr; a += 2) {
    if (local_name(*a) == name && (uri.empty() || name_space(*a) == uri)) return a[1];
  }
  return nullptr;
}

struct XmlParser::State {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  std::exception_ptr error;
  bool doctype = false;

  void stop(std::exception_ptr e) {
    if (!error) error = e;
    XML_StopParser(parser, XML_FALSE);
  }
};

namespace {

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* s = static_cast<XmlParser::State*>(data);
  try {
    s->handler->start(local_name(name), attributes);
  } catch (...) {
    s->stop(std::current_exception());
  }
}

void on_end(void* data, const XML_Char* name) {
  auto* s = static_cast<XmlParser::State*>(data);
  try {
    s->handler->end(local_name(name));
  } catch (...) {
    s->stop(std::current_exception());
  }
}

void on_text(void* data, const XML_Char* text, int length) {
  auto* s = static_cast<XmlParser::State*>(data);
  try {
    s->handler->text(std::string_view(text, static_cast<std::size_t>(length)));
  } catch (...) {
    s->stop(std::current_exception());
  }
}

// Workbook parts never carry a DTD; refusing one rules out entity expansion attacks.
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* s = static_cast<XmlParser::State*>(data);
  s->doctype = true;
  XML_StopParser(s->parser, XML_FALSE);
}

}  // namespace

XmlParser::XmlParser(XmlHandler& handler, Namespaces namespaces) : state_(new State) {
  state_->handler = &handler;
  state_->parser =
      namespaces == Namespaces::On ? XML_ParserCreateNS(nullptr, kSeparator) : XML_ParserCreate(nullptr);
  if (state_->parser == nullptr) {
    delete state_;
    throw std::bad_alloc();
  }
  XML_SetUserData(state_->parser, state_);
  XML_SetElementHandler(state_->parser, on_start, on_end);
  XML_SetCharacterDataHandler(state_->parser, on_text);
  XML_SetStartDoctypeDeclHandler(state_->parser, on_doctype);
}

XmlParser::~XmlParser() {
  XML_ParserFree(state_->parser);
  delete state_;
}

void XmlParser::feed(const char* data, std::size_t size, bool last) {
  const auto status = XML_Parse(state_->parser, data, static_cast<int>(size), last ? 1 : 0);
  if (state_->error) std::rethrow_exception(state_->error);
  if (state_->doctype) fail_unreadable("XML met een documenttypedefinitie wordt niet gelezen");
  if (status != XML_STATUS_OK) {
    std::string detail = "ongeldige XML (";
    detail += XML_ErrorString(XML_GetErrorCode(state_->parser));
    detail += ", regel " + std::to_string(XML_GetCurrentLineNumber(state_->parser)) + ")";
    fail_unreadable(detail);
  }
}

}  // namespace od::documents
