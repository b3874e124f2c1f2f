# Writes the page with the game's first screen, its style sheet and scripts
# inside it: one response brings everything but the program's WebAssembly,
# which the page asks for once its first screen is painted, and that screen
# shows before the program runs.
# cmake -DPAGE=index.html -DSTYLE=page.css -DSCREEN=first_screen.html -DSCRIPTS="page.js;qolt.js"
#       -DOUT=site/index.html -P inline_page.cmake
file(READ ${PAGE} page)
file(READ ${STYLE} style)
file(READ ${SCREEN} screen)
string(REPLACE "<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>" page "${page}")
set(empty_screen "<pre id=\"screen\" aria-hidden=\"true\"></pre>")
string(FIND "${page}" "${empty_screen}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the page has no ${empty_screen} to draw the first screen into")
endif()
string(REPLACE "${empty_screen}" "<pre id=\"screen\" aria-hidden=\"true\">${screen}</pre>" page "${page}")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name ${script} NAME)
  file(READ ${script} body)
  string(FIND "${body}" "</script" closes)
  if(NOT closes EQUAL -1)
    message(FATAL_ERROR "${name} holds </script and cannot go inside the page")
  endif()
  string(REPLACE "<script src=\"${name}\" defer></script>\n" "" page "${page}")
  if(name STREQUAL "qolt.js")
    # The program's script is run by the page once its first screen is painted, so that
    # parsing and running it never hold that paint up.
    string(APPEND inlined "<script type=\"text/plain\" id=\"program\">\n${body}</script>\n")
  else()
    string(APPEND inlined "<script>\n${body}</script>\n")
  endif()
endforeach()
string(REPLACE "</main>\n" "</main>\n${inlined}" page "${page}")
file(WRITE ${OUT} "${page}")
