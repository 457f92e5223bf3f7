# Completes the Turtle files of JUCE's generated LV2 bundle. Run with
# -DBUNDLE_DIR=... -DPLUGIN_URI=... after JUCE has written them:
# - about.ttl gives the plug-in's class, so hosts file it under equalisers,
#   and its licence;
# - dsp.ttl gets every parameter's default, minimum and maximum written as a
#   decimal: JUCE prints whole-number values as integers ("lv2:minimum -24"),
#   which Turtle types xsd:integer, so lint tools fail the float parameters
#   and strict hosts may read the ranges as integers;
# - and the maintainer's e-mail address as a mailto: IRI: JUCE writes the bare
#   address, which hosts resolve against the bundle's folder
#   (file:///.../Vorn.lv2/support@...).
foreach(required BUNDLE_DIR PLUGIN_URI)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "VornLv2Turtle.cmake needs -D${required}=...")
    endif()
endforeach()

set(manifest "${BUNDLE_DIR}/manifest.ttl")
set(dsp "${BUNDLE_DIR}/dsp.ttl")
foreach(generated "${manifest}" "${dsp}")
    if(NOT EXISTS "${generated}")
        message(FATAL_ERROR "${generated} is missing: JUCE's LV2 step did not run")
    endif()
endforeach()

file(WRITE "${BUNDLE_DIR}/about.ttl"
"@prefix doap: <http://usefulinc.com/ns/doap#> .
@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .

<${PLUGIN_URI}>
\ta lv2:EQPlugin ;
\tdoap:license <http://spdx.org/licenses/GPL-3.0-or-later> .
")

# JUCE rewrites the manifest on every link, but this step may also run on its
# own, so the reference is added only once.
file(READ "${manifest}" manifest_text)
string(FIND "${manifest_text}" "<about.ttl>" existing)
if(existing EQUAL -1)
    file(APPEND "${manifest}" "<${PLUGIN_URI}>\n\trdfs:seeAlso <about.ttl> .\n")
endif()

# JUCE writes each parameter as a block of lines indented by one tab, ending
# in its default, minimum and maximum; the ports' values (two tabs) are
# decimals already. Whatever the lines look like, each parameter must end up
# with exactly three range lines, none of them an integer: anything else
# means JUCE's output has changed and this step needs a look.
file(READ "${dsp}" dsp_text)
string(REGEX MATCHALL "\n\ta lv2:Parameter " parameters "${dsp_text}")
list(LENGTH parameters parameter_count)
if(parameter_count EQUAL 0)
    message(FATAL_ERROR "${dsp} declares no lv2:Parameter: JUCE's Turtle has changed")
endif()

# (Patterns stop short of the lines' ";" ends, which CMake would read as list
# separators.)
set(range_line "\n\tlv2:(default|minimum|maximum) ")
string(REGEX REPLACE "(${range_line}-?[0-9]+)( [;.])" "\\1.0\\3" dsp_text "${dsp_text}")

string(REGEX MATCHALL "${range_line}" range_lines "${dsp_text}")
string(REGEX MATCHALL "${range_line}-?[0-9]+\\.[0-9]+ " decimal_lines "${dsp_text}")
list(LENGTH range_lines range_line_count)
list(LENGTH decimal_lines decimal_line_count)
math(EXPR expected_count "${parameter_count} * 3")
if(NOT range_line_count EQUAL expected_count OR NOT decimal_line_count EQUAL expected_count)
    message(FATAL_ERROR "${dsp}: ${parameter_count} parameters with ${range_line_count} range lines, "
                        "${decimal_line_count} of them plain decimals (expected ${expected_count} of each): "
                        "JUCE's Turtle has changed")
endif()

string(REGEX REPLACE "foaf:mbox <([^:>]+@[^>]+)>" "foaf:mbox <mailto:\\1>" dsp_text "${dsp_text}")
string(REGEX MATCHALL "foaf:mbox <[^>]*>" mailboxes "${dsp_text}")
foreach(mailbox IN LISTS mailboxes)
    if(NOT mailbox MATCHES "^foaf:mbox <mailto:[^:>]+@[^>]+>$")
        message(FATAL_ERROR "${dsp}: '${mailbox}' is no mailto: address: JUCE's Turtle has changed")
    endif()
endforeach()

file(WRITE "${dsp}" "${dsp_text}")
