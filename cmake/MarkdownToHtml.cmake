# cmake -DCMARK=cmark-gfm -DINPUT=guide.ja.md -DOUTPUT=guide.ja.html -DLANGUAGE=ja
#       -DPLATFORM=linux -P MarkdownToHtml.cmake
#
# One user guide as a page a browser shows by itself: cmark-gfm (with its table extension) makes
# the body, and this script wraps it with the page's language, its title (the guide's first
# heading) and UTF-8. The other guide is named, and linked, by its HTML page.
# One source serves every platform: cmake/PlatformSections.cmake keeps this one's sections.
foreach(name CMARK INPUT OUTPUT LANGUAGE PLATFORM)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "MarkdownToHtml.cmake: ${name} is not set")
  endif()
endforeach()

file(READ "${INPUT}" markdown)
include("${CMAKE_CURRENT_LIST_DIR}/PlatformSections.cmake")
kestrova_platform_sections(markdown "${PLATFORM}" "${INPUT}")
string(REGEX REPLACE "(guide\\.[a-z][a-z])\\.md" "\\1.html" markdown "${markdown}")
string(REGEX MATCH "^# ([^\n]*)" title_line "${markdown}")
set(title "${CMAKE_MATCH_1}")
if(title STREQUAL "")
  message(FATAL_ERROR "${INPUT} does not start with a '# ' heading")
endif()

set(work "${OUTPUT}.md")
file(WRITE "${work}" "${markdown}")
execute_process(COMMAND "${CMARK}" --extension table --to html "${work}"
  OUTPUT_VARIABLE body RESULT_VARIABLE status)
file(REMOVE "${work}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CMARK} failed on ${INPUT}: ${status}")
endif()

string(REPLACE "&" "&amp;" title "${title}")
string(REPLACE "<" "&lt;" title "${title}")
file(WRITE "${OUTPUT}" "<!DOCTYPE html>
<html lang=\"${LANGUAGE}\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { max-width: 50em; margin: 1em auto; padding: 0 1em; line-height: 1.6; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.3em 0.5em; vertical-align: top; }
code { background: #f2f2f2; }
</style>
</head>
<body>
${body}</body>
</html>
")
