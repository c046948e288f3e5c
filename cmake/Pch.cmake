# Carrier targets of the precompiled headers (the tests' one is made in tests/, since Qt's test library
# defines the folder of its users): each compiles its header list once; the targets of its layer
# reuse it (velico_target(<t> base|ui|test|backend)). A carrier links only what every user of its layer links:
# GCC refuses a header made with a -D (QT_SVG_LIB, say) that a user lacks (-Winvalid-pch reports it).
set(_pch_src ${CMAKE_BINARY_DIR}/pch_carrier.cpp)
if(NOT EXISTS ${_pch_src})
  file(WRITE ${_pch_src} "// Carrier of a precompiled header.\n")
endif()

function(velico_pch_carrier name headers)
  add_library(${name} STATIC ${_pch_src})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${headers})
  velico_warnings(${name})
endfunction()

velico_pch_carrier(velico_pch_base "${VELICO_PCH_BASE_HEADERS}"
  velico_common Qt6::Core Qt6::Gui Qt6::Network Qt6::WebSockets QCoro6::Core QCoro6::Network QCoro6::WebSockets)
velico_pch_carrier(velico_pch_ui "${VELICO_PCH_UI_HEADERS}"
  velico_common Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::WebSockets
  QCoro6::Core QCoro6::Network QCoro6::WebSockets)
velico_pch_carrier(velico_pch_backend "${VELICO_PCH_BACKEND_HEADERS}"
  velico_common Qt6::Core Qt6::Network Qt6::HttpServer Qt6::WebSockets Qt6::Concurrent)
