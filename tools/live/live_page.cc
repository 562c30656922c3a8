#include "tools/live/live_page.h"

#include <cmath>

namespace tolmo {

namespace {

constexpr char kHead[] = R"html(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Термоусталость: сейчас</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 1em 2em; color: #222; }
h1 { font-size: 1.4em; margin: 0 0 0.4em 0; }
h2 { font-size: 1.1em; margin: 1em 0 0.3em 0; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.5em; text-align: left; }
td.number { text-align: right; white-space: nowrap; }
tr.alarm td { background: #f8c4c4; }
tr.warning td { background: #fbe3b0; }
#newest.stale, #newest .stale { color: #c00; font-weight: bold; }
#quiet { color: #060; }
</style>
</head>
)html";

constexpr char kBody[] = R"html(<h1>Термоусталость: сейчас</h1>
<section id="red">
<h2>Превышения и предупреждения</h2>
<table id="red-tasks">
<thead><tr><th>тег</th><th>название</th><th>значение</th><th>допустимо</th></tr></thead>
<tbody></tbody>
</table>
<p id="quiet" hidden>Нет задач в тревоге или предупреждении.</p>
</section>
<p id="newest">Последняя запись: <span id="record-time">—</span>, <span id="record-age">нет данных</span></p>
<section id="all">
<h2>Все задачи</h2>
<table id="tasks">
<thead><tr><th>вид</th><th>№</th><th>тег</th><th>название</th><th>текущее</th>
<th>за сутки / циклов</th><th>допустимо</th><th>состояние</th></tr></thead>
<tbody></tbody>
</table>
</section>
<section id="pages">
<h2>Страницы</h2>
)html";

constexpr char kScript[] = R"html(<script>
"use strict";
var noDataSeconds = Number(document.body.getAttribute("data-no-data-seconds"));
var refreshSeconds = Number(document.body.getAttribute("data-refresh-seconds"));
var rank = {alarm: 2, warning: 1, ok: 0};
// The last status read (not "status": that is the window's own status line).
var latest = null, latestError = "нет файла состояния";

function number(value, digits) {
  return value === null || value === undefined ? "—" : value.toFixed(digits);
}
// How far a task is towards its limit: a section's day maximum by magnitude against its limit,
// a nozzle's full cycles against the permitted number.
function usage(task) {
  if (task.kind === "stratification") {
    return task.day_max === null || !task.limit ? 0 : Math.abs(task.day_max) / task.limit;
  }
  return task.full_cycles === null || !task.permitted ? 0 : task.full_cycles / task.permitted;
}
// A count with its noun in the Russian form for that count: 1 цикл, 2 цикла, 5 циклов, 11
// циклов, 21 цикл.
function counted(value, one, few, many) {
  if (value === null || value === undefined) return "—";
  var tens = value % 100, units = value % 10;
  var noun = tens >= 11 && tens <= 14 ? many : units === 1 ? one : units >= 2 && units <= 4 ? few
                                                                                        : many;
  return value.toFixed(0) + " " + noun;
}
function cycles(value) { return counted(value, "цикл", "цикла", "циклов"); }
function measure(task) {
  return task.kind === "stratification" ? number(task.day_max, 1) + " °C" : cycles(task.full_cycles);
}
function allowed(task) {
  return task.kind === "stratification" ? number(task.limit, 0) + " °C" : cycles(task.permitted);
}
function row(cells, state, id) {
  var tr = document.createElement("tr");
  tr.className = state;
  if (id) tr.id = id;
  cells.forEach(function (cell) {
    var td = document.createElement("td");
    td.textContent = cell.text;
    if (cell.number) td.className = "number";
    tr.appendChild(td);
  });
  return tr;
}
function replaceRows(table, rows) {
  var body = document.querySelector(table + " tbody");
  while (body.firstChild) body.removeChild(body.firstChild);
  rows.forEach(function (tr) { body.appendChild(tr); });
}
function taskId(task) {
  return (task.kind === "stratification" ? "section-" : "nozzle-") + task.task;
}
function drawRed(tasks) {
  var red = tasks.filter(function (task) { return rank[task.state] > 0; });
  red.sort(function (a, b) {
    return rank[b.state] - rank[a.state] || usage(b) - usage(a);
  });
  replaceRows("#red-tasks", red.map(function (task) {
    return row([{text: task.tag}, {text: task.title}, {text: measure(task), number: true},
                {text: allowed(task), number: true}], task.state, "red-" + taskId(task));
  }));
  document.getElementById("quiet").hidden = red.length > 0;
}
function drawAll(tasks) {
  replaceRows("#tasks", tasks.map(function (task) {
    var section = task.kind === "stratification";
    var current = section ? number(task.value, 1) + " °C"
                          : counted(task.value, "полуцикл", "полуцикла", "полуциклов");
    return row([{text: section ? "сечение" : "патрубок"}, {text: String(task.task)},
                {text: task.tag}, {text: task.title}, {text: current, number: true},
                {text: measure(task), number: true}, {text: allowed(task), number: true},
                {text: task.state}], task.state, taskId(task));
  }));
}
function utcText(seconds) {
  return new Date(seconds * 1000).toISOString().replace("T", " ").replace(/\.\d+Z$/, " UTC");
}
function drawNewest() {
  var newest = document.getElementById("newest");
  var time = document.getElementById("record-time");
  var age = document.getElementById("record-age");
  var arrival = latest ? latest.last_record_arrival_time : null;
  time.textContent = latest && latest.last_record_time !== null
                         ? utcText(latest.last_record_time) : "—";
  if (arrival === null) {
    age.textContent = "нет данных: " + (latest ? "записей ещё не было" : latestError);
    newest.className = "stale";
    return;
  }
  var seconds = Math.max(0, Date.now() / 1000 - arrival);
  var stale = seconds >= noDataSeconds;
  age.textContent = stale ? "нет данных " + Math.floor(seconds / 60) + " мин"
                          : "получена " + Math.floor(seconds) + " с назад";
  newest.className = stale ? "stale" : "";
}
function refresh() {
  fetch("/status.json", {cache: "no-store"}).then(function (response) {
    if (!response.ok) throw new Error("нет файла состояния");
    return response.json();
  }).then(function (json) {
    latest = json;
    drawRed(json.tasks);
    drawAll(json.tasks);
  }).catch(function (error) {
    latest = null;
    latestError = error.message;
  }).then(drawNewest);
}
refresh();
setInterval(refresh, refreshSeconds * 1000);
</script>
)html";

std::string linkList(const std::vector<PageLink>& links) {
  if (links.empty()) return "<p id=\"no-pages\">Страниц ещё нет.</p>\n";
  std::string list = "<ul>\n";
  for (const PageLink& link : links) {
    const std::string text = link.text == "overview" ? "обзор по суткам" : link.text;
    list += "<li><a href=\"/files/" + htmlEscaped(link.path) + "\">" + htmlEscaped(text) +
            "</a></li>\n";
  }
  return list + "</ul>\n";
}

}  // namespace

std::string htmlEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string livePage(const std::vector<PageLink>& links, double no_data_seconds) {
  const long long seconds = std::llround(no_data_seconds);
  return std::string(kHead) + "<body data-no-data-seconds=\"" + std::to_string(seconds) +
         "\" data-refresh-seconds=\"" + std::to_string(kPageRefreshSeconds) + "\">\n" + kBody +
         linkList(links) + "</section>\n" + kScript + "</body>\n</html>\n";
}

}  // namespace tolmo
