# Read by ctest after the discovered tests. Without the timings of an earlier run (a fresh clone), ctest
# starts the tests in the order they are listed, and the slowest (processes killed over and over, Tesseract
# under the sanitizer, a wait past libvips' idle timeout, hundreds of decodes of one image) come late: on two
# cores one core would then finish them alone. A cost starts them first.
foreach(list IN ITEMS common platform webview explorer documents archives bookkeeping vat rates shell)
  foreach(test IN LISTS ${list}_tests_TESTS)
    if(test MATCHES "Crash|Killed|^TesseractReading\\.|^Vips(IdleWorkers|Pipelines)\\.")
      set_tests_properties("${test}" PROPERTIES COST 60)
    endif()
  endforeach()
endforeach()
