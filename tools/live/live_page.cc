/*
 * Builds the live page as one string from fixed parts around two varying ones. In document order
 * come the head with its style, a body tag carrying the no-data limit and the refresh period as
 * data attributes, the fixed sections, the link list that fills and closes the pages section, and
 * the script. None of the engine's state is written into the page here. The script fills every
 * table, line and chart from /status.json and /today.json after the page loads. htmlEscaped is the
 * one escaping step, applied to link paths and texts.
 */
#include "tools/live/live_page.h"

#include <cmath>

namespace tolmo {

namespace {

// The style sheet names the classes the script sets: alarm and warning rows come from a task's
// state string, stale marks the newest-record line, and line, limit, axis, exceedance, opens and
// closes style the chart SVG elements. Both #newest.stale and #newest .stale turn red, the first
// matching the class put on the line itself. Each charts grid column is at least 560 px, the same
// number as the chart width in the script's viewBox.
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
#charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(560px, 1fr)); gap: 0.8em; }
figure { margin: 0; }
figcaption { font-size: 0.85em; }
svg.chart { width: 100%; height: auto; background: #fafafa; border: 1px solid #ddd; }
svg.chart text { font-size: 11px; fill: #444; }
svg.chart .line { fill: none; stroke: #1f5fa8; stroke-width: 1.2; }
svg.chart .limit { stroke: #c62828; stroke-dasharray: 5 3; }
svg.chart .axis { stroke: #999; }
svg.chart .exceedance { fill: #c62828; }
svg.chart .opens { fill: #2e7d32; }
svg.chart .closes { fill: #e65100; }
</style>
</head>
)html";

// The body up to the heading of the pages section. Its ids (red-tasks, quiet, newest, record-time,
// record-age, today-heading, today-note, charts, tasks) are the elements the script looks up, so
// renaming one here needs the same change in the script. Both tables start with an empty tbody
// that the script replaces on every refresh. The pages section is left open: the link list and its
// closing tag follow in livePage.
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
<section id="today">
<h2 id="today-heading">События сегодня</h2>
<p id="today-note"></p>
<div id="charts"></div>
</section>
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

// refresh runs once at load and then every refreshSeconds. A good /status.json becomes latest and
// redraws both task tables, and refreshToday fetches /today.json only when written_time differs
// from the one last seen. Any failure in fetching, parsing or drawing sets latest to null and
// keeps the error message. drawNewest runs after either outcome, so the age keeps counting while
// fetches fail. Red rows sort by state rank, then by usage; charts sort by rank times ten plus
// usage. In counted, 21 gives цикл, 3 gives цикла, and 12 gives циклов because tens falls in 11 to
// 14.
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
  age.textContent = !stale ? "получена " + Math.floor(seconds) + " с назад"
                   : seconds < 60 ? "нет данных " + Math.floor(seconds) + " с"
                                  : "нет данных " + Math.floor(seconds / 60) + " мин";
  newest.className = stale ? "stale" : "";
}
// Today's event charts, drawn from /today.json as inline SVG: the day so far gathered into spans,
// each drawn from its smallest to its largest value, its held value then level to the next span
// (a kept sample stands for its value until the next one, so a step is drawn as a step, never as
// a slope); a span of NaN samples, or a held value of null (a NaN or a gap), breaks the line.
// Then the limit at plus and minus its value, and the registered marks.
// The SVG namespace as the HTML parser gives it: the page names no address of its own.
var svgSpace = (function () {
  var holder = document.createElement("div");
  holder.innerHTML = "<svg></svg>";
  return holder.firstChild.namespaceURI;
})();
var chartsWritten = null, today = null;
var chart = {width: 560, height: 190, left: 58, right: 10, top: 10, bottom: 24};

function clock(second) {
  function two(n) { return (n < 10 ? "0" : "") + n; }
  return two(Math.floor(second / 3600)) + ":" + two(Math.floor(second / 60) % 60) + ":" +
         two(second % 60);
}
function svgElement(name, attributes, text) {
  var element = document.createElementNS(svgSpace, name);
  Object.keys(attributes).forEach(function (key) { element.setAttribute(key, attributes[key]); });
  if (text !== undefined) element.textContent = text;
  return element;
}
function valueRange(task) {
  var low = Infinity, high = -Infinity;
  function take(value) {
    if (value === null) return;
    low = Math.min(low, value);
    high = Math.max(high, value);
  }
  task.spans.forEach(function (span) { take(span[1]); take(span[2]); });
  task.marks.forEach(function (mark) { take(mark.value); });
  if (task.limit !== null) { take(task.limit); take(-task.limit); }
  if (low === Infinity) { low = 0; high = 1; }
  if (high - low < 1e-9) { low -= 1; high += 1; }
  var pad = (high - low) * 0.05;
  return [low - pad, high + pad];
}
// The path of a chart's spans ([second, smallest, largest, held]): the value held since the
// previous span level up to this span's second, then this span from its smallest to its largest
// value, the pen left at its held value. A span of NaN samples ends the held value there; a
// held value of null (the span's last sample NaN, or a gap after it) draws nothing onward.
function linePath(spans, x, y) {
  var path = "", held = null;
  function to(command, second, value) {
    path += " " + command + x(second).toFixed(1) + "," + y(value).toFixed(1);
  }
  spans.forEach(function (s) {
    if (held !== null) to("L", s[0], held);
    if (s[1] !== null) {
      to(held === null ? "M" : "L", s[0], s[1]);
      to("L", s[0], s[2]);
      if (s[3] !== null) to("L", s[0], s[3]);
    }
    held = s[1] === null ? null : s[3];
  });
  return path.trim();
}
function chartSvg(task, from, to) {
  var range = valueRange(task), span = Math.max(to - from, 60);
  var plotWidth = chart.width - chart.left - chart.right;
  var plotHeight = chart.height - chart.top - chart.bottom;
  function x(second) { return chart.left + (second - from) / span * plotWidth; }
  function y(value) {
    return chart.top + (range[1] - value) / (range[1] - range[0]) * plotHeight;
  }
  var svg = svgElement("svg", {"class": "chart", viewBox: "0 0 " + chart.width + " " + chart.height,
                               role: "img"});
  svg.appendChild(svgElement("line", {"class": "axis", x1: chart.left, x2: chart.left,
                                      y1: chart.top, y2: chart.top + plotHeight}));
  svg.appendChild(svgElement("line", {"class": "axis", x1: chart.left, x2: chart.width - chart.right,
                                      y1: chart.top + plotHeight, y2: chart.top + plotHeight}));
  [range[1], (range[0] + range[1]) / 2, range[0]].forEach(function (value) {
    svg.appendChild(svgElement("text", {x: chart.left - 4, y: y(value) + 4, "text-anchor": "end"},
                               value.toFixed(Math.abs(range[1] - range[0]) < 10 ? 2 : 1)));
  });
  var step = span > 6 * 3600 ? 3 * 3600 : span > 3600 ? 3600 : 600;
  for (var tick = Math.ceil(from / step) * step; tick <= to; tick += step) {
    svg.appendChild(svgElement("text", {x: x(tick), y: chart.height - 6, "text-anchor": "middle"},
                               clock(tick).slice(0, 5)));
  }
  if (task.limit !== null) {
    [task.limit, -task.limit].forEach(function (limit) {
      svg.appendChild(svgElement("line", {"class": "limit", x1: chart.left,
                                          x2: chart.width - chart.right, y1: y(limit),
                                          y2: y(limit)}));
    });
  }
  var path = linePath(task.spans, x, y);
  if (path) svg.appendChild(svgElement("path", {"class": "line", d: path}));
  task.marks.forEach(function (mark) {
    var kind = mark.kind === null ? "exceedance" : mark.kind === 0 ? "opens" : "closes";
    var dot = svgElement("circle", {"class": "mark " + kind, cx: x(mark.second).toFixed(1),
                                    cy: y(mark.value).toFixed(1), r: 3});
    dot.appendChild(svgElement("title", {}, clock(mark.second) + ", " + mark.value.toFixed(2)));
    svg.appendChild(dot);
  });
  return svg;
}
function chartCaption(task) {
  var text = task.value_name + (task.unit ? ", " + task.unit : "");
  if (task.kind === "stratification") {
    if (task.limit !== null) text += "; допустимо ±" + number(task.limit, 0) + " °C";
    text += task.marks.length ? "; зарегистрированное превышение в " + clock(task.marks[0].second)
                              : "; превышений не зарегистрировано";
  } else {
    text += "; точек за сутки: " + task.marks.length +
            " (зеленые — точка поворота, открывает цикл; оранжевые закрывают цикл в записи," +
            " на которой подтверждена следующая точка поворота, — это не сама точка поворота)";
  }
  return text;
}
function taskRank(task) {
  var known = latest ? latest.tasks.filter(function (t) {
    return t.kind === task.kind && t.task === task.task;
  })[0] : null;
  return known ? rank[known.state] * 10 + usage(known) : 0;
}
function drawToday() {
  var charts = document.getElementById("charts");
  var note = document.getElementById("today-note");
  while (charts.firstChild) charts.removeChild(charts.firstChild);
  if (!today || today.date === null) {
    document.getElementById("today-heading").textContent = "События сегодня";
    note.textContent = "Текущие сутки еще не записаны.";
    return;
  }
  var zone = latest && latest.utc_offset ? " (UTC" + latest.utc_offset + ")" : "";
  document.getElementById("today-heading").textContent =
      "События сегодня, " + today.date +
      (today.to === null ? "" : ", по состоянию на " + clock(today.to) + zone);
  note.textContent = today.error ? "Файл текущих суток прочитан не до конца: " + today.error + ". "
                     : today.tasks.length ? "" : "Событий за сутки пока нет. ";
  if (today.page) {
    var link = document.createElement("a");
    link.href = "/files/" + today.page;
    link.textContent = "Страница текущих суток";
    note.appendChild(link);
  }
  var tasks = today.tasks.slice().sort(function (a, b) { return taskRank(b) - taskRank(a); });
  tasks.forEach(function (task) {
    var figure = document.createElement("figure");
    figure.id = "chart-" + taskId(task);
    var caption = document.createElement("figcaption");
    var heading = document.createElement("b");
    heading.textContent = (task.tag || "") + " " + (task.title || "");
    caption.appendChild(heading);
    caption.appendChild(document.createElement("br"));
    caption.appendChild(document.createTextNode(chartCaption(task)));
    figure.appendChild(chartSvg(task, today.from, today.to));
    figure.appendChild(caption);
    charts.appendChild(figure);
  });
}
function refreshToday(written) {
  if (written === chartsWritten) return;
  chartsWritten = written;
  fetch("/today.json", {cache: "no-store"}).then(function (response) {
    if (!response.ok) throw new Error("no charts");
    return response.json();
  }).then(function (json) { today = json; }).catch(function () { today = null; })
    .then(drawToday);
}
function refresh() {
  fetch("/status.json", {cache: "no-store"}).then(function (response) {
    if (!response.ok) throw new Error("нет файла состояния");
    return response.json();
  }).then(function (json) {
    latest = json;
    drawRed(json.tasks);
    drawAll(json.tasks);
    refreshToday(json.written_time);
  }).catch(function (error) {
    latest = null;
    latestError = error.message;
  }).then(drawNewest);
}
refresh();
setInterval(refresh, refreshSeconds * 1000);
</script>
)html";

// Builds the pages section's content: one list item per link, each pointing under /files/ so the
// folder-file route answers it. Path and text are both escaped because both are placed into
// markup.
std::string linkList(const std::vector<PageLink>& links) {
  // With no links, a paragraph says there are no pages yet, so the section never stands empty
  // under its heading.
  if (links.empty()) return "<p id=\"no-pages\">Страниц ещё нет.</p>\n";
  std::string list = "<ul>\n";
  for (const PageLink& link : links) {
    // Only the text overview is replaced by its Russian name; every other link text is shown as it
    // is.
    const std::string text = link.text == "overview" ? "обзор по суткам" : link.text;
    // Escaping the path keeps a quote in it from ending the href attribute; the path is not
    // percent-encoded here.
    list += "<li><a href=\"/files/" + htmlEscaped(link.path) + "\">" + htmlEscaped(text) +
            "</a></li>\n";
  }
  // The list's closing tag is followed by the pages section's closing tag, which livePage writes.
  return list + "</ul>\n";
}

}  // namespace

// Replaces the five characters that could end text or a quoted attribute value with character
// references; for example a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
std::string htmlEscaped(const std::string& text) {
  std::string escaped;
  // Escaping is one pass with no lookahead, so an existing reference such as &amp; is escaped
  // again to &amp;amp;.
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
        // Any other char passes through as it is, including control characters and the bytes of
        // multi-byte UTF-8 characters, none of which equals one of the five.
        escaped += c;
    }
  }
  // Each input character yields one to six output characters, so an empty text gives an empty
  // result and the result is never shorter than the input.
  return escaped;
}

// The script goes last inside the body because, as it runs, it reads the body's data attributes
// and looks up the page's elements, which exist only once parsed. Placed in the head, it would
// find none of them.
std::string livePage(const std::vector<PageLink>& links, double no_data_seconds) {
  // llround gives whole seconds for the attribute. parseLiveArguments only yields whole seconds,
  // so there it changes nothing, while a fraction such as 299.6 would become 300.
  const long long seconds = std::llround(no_data_seconds);
  // The script reads both attributes with Number, so they must stay plain integers. refreshSeconds
  // times 1000 is the setInterval period, 5000 ms with kPageRefreshSeconds at 5. noDataSeconds is
  // the age from which the newest-record line turns stale; the age is shown in seconds below 60
  // and in whole minutes from there, so 150 s reads 2 мин.
  return std::string(kHead) + "<body data-no-data-seconds=\"" + std::to_string(seconds) +
         "\" data-refresh-seconds=\"" + std::to_string(kPageRefreshSeconds) + "\">\n" + kBody +
         linkList(links) + "</section>\n" + kScript + "</body>\n</html>\n";
}

}  // namespace tolmo
