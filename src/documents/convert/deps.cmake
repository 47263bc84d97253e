# The conversion command clears the explorer's search cache and hands bank files to the bank conversion.
target_link_libraries(od_documents PUBLIC od_explorer od_bookkeeping)
