// Memory for pugixml documents. A CAMT.053 file of 50 MB becomes well over 100 MB of nodes, allocated as 32
// KiB pages; taken from the ordinary heap, every fresh 4 KiB of it costs a page fault, which on some machines
// is most of the time spent reading. The pages are cut from 2 MiB regions the kernel may back with huge
// pages.
#pragma once
#include <cstddef>

namespace od::bookkeeping::bank {

void* xml_allocate(std::size_t size);
// Also takes memory that came from malloc: documents made before these functions were installed.
void xml_deallocate(void* block);

// Installs the two functions into pugixml. Done once before main; calling it where XML is read keeps this
// file linked into every program that reads XML.
void install_xml_memory();

}  // namespace od::bookkeeping::bank
