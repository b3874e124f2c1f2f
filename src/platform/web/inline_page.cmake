# Writes the page with its style sheet and scripts inside it: one response
# brings everything but the program's WebAssembly, which the page's head then
# fetches and compiles at once.
# cmake -DPAGE=index.html -DSTYLE=page.css -DSCRIPTS="qolt.js;page.js" -DOUT=site/index.html -P inline_page.cmake
file(READ ${PAGE} page)
file(READ ${STYLE} style)
string(REPLACE "<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>" page "${page}")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name ${script} NAME)
  file(READ ${script} body)
  string(FIND "${body}" "</script" closes)
  if(NOT closes EQUAL -1)
    message(FATAL_ERROR "${name} holds </script and cannot go inside the page")
  endif()
  string(REPLACE "<script src=\"${name}\" defer></script>\n" "" page "${page}")
  string(APPEND inlined "<script>\n${body}</script>\n")
endforeach()
string(REPLACE "</main>\n" "</main>\n${inlined}" page "${page}")
file(WRITE ${OUT} "${page}")
