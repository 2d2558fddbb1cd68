# Direção das dependências: núcleo (app, api, cache, config, exportacao, orcamento) <- regras (regras/) <-
# janelas (ui/) <- main. Cada pasta é uma biblioteca: o núcleo não inclui regras/, ui/ nem o Qt; as regras
# só incluem o núcleo e outras regras.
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

foreach(pasta app api cache config exportacao orcamento)
  file(GLOB_RECURSE fontes ${RAIZ}/${pasta}/*.cpp ${RAIZ}/${pasta}/*.h)
  foreach(arquivo IN LISTS fontes)
    conferir(${arquivo} "[\"<](ui|regras)/" "o núcleo não inclui janelas nem regras")
    conferir(${arquivo} "<Q[A-Za-z]" "o núcleo não usa Qt")
  endforeach()
endforeach()

file(GLOB_RECURSE regras ${RAIZ}/regras/*.cpp ${RAIZ}/regras/*.h)
foreach(arquivo IN LISTS regras)
  conferir(${arquivo} "<Q[A-Za-z]" "as regras não usam Qt")
  conferir(${arquivo} "[\"<]ui/" "as regras só incluem o núcleo e outras regras")
endforeach()

# Nenhum fonte de regras fica entre as janelas, nem janela entre as regras.
file(GLOB_RECURSE perdidos ${RAIZ}/ui/uRegras*.cpp ${RAIZ}/ui/uRegras*.h)
foreach(arquivo IN LISTS perdidos)
  file(RELATIVE_PATH relativo ${RAIZ} ${arquivo})
  string(APPEND violacoes "\n  ${relativo}: regra sem Qt fora de regras/")
endforeach()

if(violacoes)
  message(FATAL_ERROR "Inclusões contra a direção das camadas:${violacoes}")
endif()
message(STATUS "Camadas conferidas.")
