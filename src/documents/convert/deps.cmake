# The conversion command writes its results with the bank conversion's file helpers.
target_link_libraries(od_documents PUBLIC od_bookkeeping)
