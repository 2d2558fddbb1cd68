#!/usr/bin/env python3
"""Junta os resultados JSON dos benchmarks num relatório: cada figura, o piso medido na mesma execução e a razão."""
import json
import pathlib
import sys

pasta = pathlib.Path(sys.argv[1])
def limpar(nome):
    for sufixo in ("/manual_time", "/min_time:2.000", "/real_time", "/iterations:10", "/iterations:3", "/iterations:1"):
        nome = nome.replace(sufixo, "")
    return nome


# Com repetições, vale a mediana de cada medida (a máquina tem ruído de uma execução para outra).
medidas = {}
for arquivo in sorted(pasta.glob("*.json")):
    for b in json.loads(arquivo.read_text()).get("benchmarks", []):
        nome = limpar(b.get("run_name", b["name"]))
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medidas[nome] = b
        elif nome not in medidas:
            medidas[nome] = b


def tempo(nome):
    b = medidas.get(nome)
    if not b or b.get("error_occurred"):
        return None, ""
    return b["real_time"], b["time_unit"]


def linha(titulo, nome, piso, meta):
    f, u = tempo(nome)
    p, _ = tempo(piso)
    if f is None or p is None:
        return f"| {titulo} | não medido | | | {meta} |"
    razao = f / p
    ok = "" if meta == "—" else (" (dentro)" if razao <= float(meta.split()[-1].rstrip("×")) else " (FORA)")
    return f"| {titulo} | {f:.3f} {u} | {p:.3f} {u} | {razao:.2f}{ok} | {meta} |"


print("# Relatório dos benchmarks\n")
print("Mediana de 5 repetições de cada medida; piso medido na mesma execução.\n")
print("| Medida | Figura | Piso | Razão | Meta |")
print("|---|---|---|---|---|")
for n in (20, 50, 100):
    print(linha(f"Página do cache na janela, {n} linhas", f"BM_PaginaCacheJanela/{n}", f"BM_PisoPagina/{n}", "até 1.5×"))
print(linha("ConsultarInsumos HTTPS local", "BM_ConsultarInsumos", "BM_PisoCurlCru", "até 1.1×"))
print(linha("ConsultarInsumos no serviço de demonstração, contra o servidor de teste", "BM_ConsultarInsumosDemo", "BM_ConsultarInsumos", "até 1.5×"))
print(linha("LerCache, 1 000 000 contra 1 000 páginas", "BM_LerCache/1000000", "BM_LerCache/1000", "até 2×"))
print(linha("LerCache, 100 000 contra 1 000 páginas", "BM_LerCache/100000", "BM_LerCache/1000", "até 2×"))
print(linha("GravarCache, 1 000 000 contra 1 000 páginas", "BM_GravarCache/1000000", "BM_GravarCache/1000", "até 2×"))
print(linha("GravarCache, 100 000 contra 1 000 páginas", "BM_GravarCache/100000", "BM_GravarCache/1000", "até 2×"))
print(linha("Exportar 10 000 linhas para XLSX", "BM_ExportarXlsx", "BM_PisoXlsxLacoNu", "até 1.5×"))
print(linha("Início até o login mostrado", "BM_InicioAteLogin", "BM_PisoDialogoMinimo", "até 1.5×"))
print(linha("Pintura do gráfico do insumo, 24 pontos, 800 × 275", "BM_GraficoInsumo", "BM_PisoPintura", "—"))
print(linha("Pintura do gráfico da composição, 24 pontos, 800 × 275", "BM_GraficoComposicao", "BM_PisoPintura", "—"))

mem = medidas.get("BM_MemoriaPrincipalDuasPaginas", {}).get("pico_KiB")
piso = medidas.get("BM_PisoDialogoMinimo", {}).get("pico_KiB")
if mem and piso:
    r = mem / piso
    print(f"| Pico de memória, principal com duas páginas de 100 linhas | {mem:.0f} KiB | {piso:.0f} KiB | {r:.2f}{' (dentro)' if r <= 1.5 else ' (FORA)'} | até 1.5× |")

print("\nPartes da consulta de página vinda do cache (µs):\n")
print("| Linhas | Ler cache | Analisar JSON | Textos das linhas | Preencher grade | Janela inteira |")
print("|---|---|---|---|---|---|")
for n in (20, 50, 100):
    partes = [tempo(f"BM_Parte{i}_{nome}/{n}")[0] for i, nome in
              ((1, "LerCache"), (2, "AnalisarJson"), (3, "TextosLinhas"), (4, "PreencherGrade"))]
    total = tempo(f"BM_PaginaCacheJanela/{n}")[0]
    fmt = lambda v: "—" if v is None else f"{v:.1f}"
    print(f"| {n} | " + " | ".join(fmt(v) for v in partes) + f" | {fmt(total)} |")

print("\nImportação da planilha do SINAPI (processo inteiro: leitura, mapeamento e gravação no banco):\n")
print("| Planilha | Tempo | Pico de memória |")
print("|---|---|---|")
for n, titulo in ((1000, "1 000 insumos × 27 UFs, 2 000 composições, 30 000 itens analíticos"),
                  (5000, "5 000 insumos × 27 UFs, 10 000 composições, 150 000 itens analíticos")):
    b = medidas.get(f"BM_ImportarPlanilha/{n}")
    if not b or b.get("error_occurred"):
        print(f"| {titulo} | não medido | |")
    else:
        print(f"| {titulo} | {b['real_time'] / 1000:.2f} s | {b.get('pico_KiB', 0) / 1024:.1f} MiB |")
