# lumo_add_resources(<target> <script.rc>...): compiles Windows resource scripts and
# embeds the resulting .res data in <target>, where the platform's resource functions find it.
function(lumo_add_resources target)
  message(FATAL_ERROR "lumo_add_resources is not available yet")
endfunction()
