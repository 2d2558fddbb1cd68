# Direção das dependências: núcleo (app, api, cache, config) <- regras (ui/uRegras*) <- janelas (ui) <- main.
# O núcleo não inclui nada de ui/ nem do Qt; as regras só incluem o núcleo e outras regras.
# Uso: cmake -DRAIZ=<pasta src> -P ConferirCamadas.cmake
if(NOT RAIZ)
  message(FATAL_ERROR "RAIZ não definida")
endif()

set(violacoes "")

function(conferir arquivo proibido motivo)
  file(STRINGS ${arquivo} linhas REGEX "^[ \t]*#[ \t]*include")
  foreach(linha IN LISTS linhas)
    if(linha MATCHES "${proibido}")
      file(RELATIVE_PATH relativo ${RAIZ} ${arquivo})
      string(APPEND violacoes "\n  ${relativo}: ${linha} (${motivo})")
    endif()
  endforeach()
  set(violacoes "${violacoes}" PARENT_SCOPE)
endfunction()

foreach(pasta app api cache config exportacao)
  file(GLOB_RECURSE fontes ${RAIZ}/${pasta}/*.cpp ${RAIZ}/${pasta}/*.h)
  foreach(arquivo IN LISTS fontes)
    conferir(${arquivo} "[\"<]ui/" "o núcleo não inclui janelas nem regras")
    conferir(${arquivo} "<Q[A-Za-z]" "o núcleo não usa Qt")
  endforeach()
endforeach()

file(GLOB regras ${RAIZ}/ui/uRegras*.cpp ${RAIZ}/ui/uRegras*.h)
foreach(arquivo IN LISTS regras)
  conferir(${arquivo} "<Q[A-Za-z]" "as regras não usam Qt")
  conferir(${arquivo} "\"ui/u[^R]|\"ui/uR[^e]" "as regras só incluem o núcleo e outras regras")
endforeach()

if(violacoes)
  message(FATAL_ERROR "Inclusões contra a direção das camadas:${violacoes}")
endif()
message(STATUS "Camadas conferidas.")
