// The manual's text: ten sections in a fixed order, each topic with its paragraphs, steps and
// figures. Keys between backticks are drawn as key caps. Every figure name needs a picture in figures/.
import type { ManualSection } from './manualModel';

export const manualSections: readonly ManualSection[] = [
  {
    id: 'aan-de-slag',
    title: 'Aan de slag',
    topics: [
      {
        id: 'installeren',
        title: 'Installeren en bijwerken',
        text: [
          'Orvalde installeer je per gebruiker, zonder beheerdersrechten. Pak het pakket van de downloadpagina (orvalde-versie-linux-x86_64.tar.gz) uit in een lege map en start daar install.sh. Bouw je Orvalde zelf, dan doet make install hetzelfde met je eigen build. Het script meldt elk bestand dat het neerzet.',
          'Het programma komt in de map orvalde onder ~/.local/share (of onder $XDG_DATA_HOME als je die gebruikt). Daarnaast zet het script een item in het menu bij Kantoor, de pictogrammen en de bestandstypen van MT940-bankafschriften (.sta, .940) en auditfiles (.xaf). Open je zo’n bestand vanuit je bestandsbeheer met Orvalde, dan start Orvalde in de map van dat bestand.',
          'Het programma kijkt zelf of er een nieuwe versie is en meldt die. Bijwerken gebeurt pas als je daarvoor kiest; de nieuwe versie is ondertekend en wordt gecontroleerd voordat ze in dezelfde map komt, samen met het menu-item en de pictogrammen van die versie. De vorige versie blijft ernaast staan tot de nieuwe gestart is.',
          'Verwijderen doe je met ~/.local/share/orvalde/install.sh --uninstall: dat haalt alles weg wat de installatie neerzette. Je statussen, instellingen en wisselkoersen blijven staan in ~/.local/share/nl.orvalde.verkenner; gooi die map zelf weg als je ze niet meer nodig hebt.',
        ],
      },
      {
        id: 'indeling',
        title: 'Het venster',
        text: [
          'Links staat de zijbalk met je favorieten, snelle toegang, cloudmappen en schijven; onderaan het koersenblok en de knoppen voor de instellingen, deze handleiding en de sneltoetsen. In het midden staat de bestandenlijst met daarboven de adresbalk en het filter. Rechts staat het voorbeeldvenster met de herkende gegevens.',
          'Elke opdracht van het programma is te vinden met `Ctrl+K`: typ een paar letters van wat je wilt doen, of van een bestand in de huidige map, en kies met Enter. Het overzicht van alle sneltoetsen open je met `?`.',
          'De zijbalk klap je in en uit met `Ctrl+B`, het voorbeeldvenster met `Alt+P`.',
        ],
        figures: [
          { image: 'overzicht', alt: 'Het hoofdvenster met zijbalk, bestandenlijst en voorbeeldvenster' },
          {
            image: 'palet',
            alt: 'De opdrachtenlijst met gevonden opdrachten en bestanden',
            caption: '`Ctrl+K`: elke opdracht en elk bestand binnen een paar toetsaanslagen.',
          },
          {
            image: 'hb-sneltoetsen',
            alt: 'Het overzicht van alle sneltoetsen',
            narrow: true,
            caption: '`?` toont alle sneltoetsen, altijd actueel.',
          },
        ],
      },
    ],
  },
  {
    id: 'bladeren',
    title: 'Bladeren en zoeken',
    topics: [
      {
        id: 'navigeren',
        title: 'Navigeren',
        text: [
          'Open een map met een dubbelklik of Enter. Terug en vooruit gaan met `Alt+←` en `Alt+→`, een map hoger met `Alt+↑` of Backspace. Met `Ctrl+L` typ je een adres in de adresbalk; een klik op een deel van het pad springt daarheen.',
          "De eerste tien plekken in de zijbalk open je met `Alt+1` tot en met `Alt+0`. `F5` leest de map opnieuw in; wijzigingen door andere programma's verschijnen ook vanzelf.",
        ],
      },
      {
        id: 'filteren',
        title: 'Filteren',
        text: [
          'Het filter boven de lijst (`Ctrl+F` of `/`) toont alleen de bestanden waarvan de naam de getypte tekst bevat; hoofdletters en accenten tellen niet. De knoppen ernaast beperken de lijst tot een soort bestand, zoals PDF, afbeelding, spreadsheet of bank.',
          'Esc in de lijst wist eerst de selectie en daarna het filter.',
        ],
        figures: [{ image: 'hb-filter', alt: 'De bestandenlijst met een filter op naam' }],
      },
      {
        id: 'zoeken',
        title: 'Zoeken in mappen en submappen',
        text: [
          'Met `Ctrl+Shift+F` zoek je in de huidige map en alle submappen. Woorden zoeken in de naam; een woord met een min ervoor sluit uit. Met voorvoegsels zoek je op de inhoud van documenten: bedrag:, btw:, iban:, factuur:, relatie:, datum:, status:, type:, tekst: en gewijzigd:. Zo vindt bedrag:121,00 elke factuur of bon met dat bedrag.',
          'Zoeken op inhoud werkt voor documenten die het programma al gelezen heeft. Een zoekopdracht is een plek zoals een map: terug, vooruit, tabbladen en verversen werken er ook mee.',
        ],
      },
      {
        id: 'tabbladen',
        title: 'Tabbladen, twee panelen en meer vensters',
        text: [
          'Zet tabbladen aan onder Instellingen > Weergave. Een nieuw tabblad open je met `Ctrl+T`, sluiten doe je met `Ctrl+W` en wisselen met `Ctrl+Tab`. De tabbladen blijven bewaard voor de volgende keer.',
          'Met twee panelen naast elkaar heeft elk paneel een eigen map. `F6` wisselt tussen de panelen; sleep bestanden naar het andere paneel of kies Kopiëren naar het andere paneel in `Ctrl+K`.',
          'Een tweede venster open je met `Ctrl+N`, of met de rechtermuisknop op een map: Openen in nieuw venster.',
        ],
      },
      {
        id: 'favorieten',
        title: 'Favorieten',
        text: [
          'Maak van de huidige map een favoriet met de ster in de werkbalk of `Ctrl+D`. Favorieten staan bovenaan de zijbalk; sleep ze in een andere volgorde, of hernoem en verwijder ze met de rechtermuisknop. Een andere naam verandert niets aan de map zelf.',
        ],
      },
      {
        id: 'weergave',
        title: 'Weergave',
        text: [
          "Er zijn zeven weergaven, net als in een bestandsbeheerder: extra grote, grote, normale en kleine pictogrammen, lijst, details en tegels. Wissel met `Ctrl+Shift+1` tot en met `Ctrl+Shift+7` of onder Instellingen > Weergave. Grote pictogrammen tonen een miniatuur van foto's en PDF's.",
          'In de detailweergave sorteer je met een klik op een kolomkop; een tweede klik keert de volgorde om. Kolommen maak je breder of smaller door de rand van de kop te verslepen.',
        ],
        figures: [
          { image: 'weergave-groot', alt: 'Grote pictogrammen met miniaturen van facturen en bonnen' },
          { image: 'weergave-tegels', alt: 'De tegelweergave' },
        ],
      },
    ],
  },
  {
    id: 'documenten',
    title: 'Documenten bekijken en overnemen',
    topics: [
      {
        id: 'voorbeeld',
        title: 'Het voorbeeldvenster',
        text: [
          "Het voorbeeldvenster toont het geselecteerde bestand: PDF's, foto's (ook HEIC), tekst en CSV, spreadsheets, Word- en Excel-bestanden, e-facturen en bankafschriften. Met de zoombalk vergroot je, of zet je de pagina passend in hoogte in plaats van in breedte.",
          'Maak het venster breder of smaller door de linkerrand te verslepen; met de focus op die rand doen de pijltjes hetzelfde. Onder het voorbeeld staan de Quick-tools: Gegevens en Naar PDF. `Alt+T` vouwt ze in en uit.',
        ],
      },
      {
        id: 'gegevens',
        title: 'Gegevens herkennen en kopiëren',
        text: [
          'Van facturen en bonnen leest het programma de relatie, het factuurnummer, de datum, de bedragen, de btw, de valuta, het btw-nummer en de IBAN. Een PDF met tekst wordt direct gelezen; een scan of foto met tekstherkenning (OCR). Controleer de waarden altijd: een vinkje naast het totaal betekent dat excl. btw en btw optellen tot het totaal.',
          "Klik op een gegeven om het te kopiëren. Met sneltoetsen gaat het sneller: `Alt+I` kopieert de IBAN, `Alt+B` het bedrag, `Alt+N` het factuurnummer en `Alt+D` de datum. Onder de gegevens staan de andere bedragen, IBAN's en datums uit het document, voor als de herkenning ernaast zit.",
          'Welke velden er staan en in welke volgorde, kies je onder Instellingen > Herkende gegevens.',
        ],
        figures: [
          { image: 'kopieren-paneel', alt: 'Het tabblad Gegevens met herkende velden', narrow: true },
          {
            image: 'ocr-gegevens',
            alt: 'De gegevens van een foto van een bon, gelezen met tekstherkenning',
            narrow: true,
          },
        ],
      },
      {
        id: 'gegevenskolommen',
        title: 'Gegevenskolommen en totalen van de selectie',
        text: [
          'Met `Ctrl+Shift+G` of de knop in de werkbalk toon je de herkende gegevens als kolommen in de detailweergave: relatie, datum, factuurnummer, totaal en btw. Daarop kun je sorteren. Documenten die nog niet gelezen zijn, lees je met Nu lezen boven de lijst.',
          'Selecteer je meer facturen en bonnen, dan toont de balk onder de lijst het totaal en de btw van de selectie. Bankafschriften, offertes en pakbonnen tellen niet mee.',
        ],
      },
      {
        id: 'hernoemen',
        title: 'Hernoemen met een sjabloon',
        text: [
          'Een bestand hernoem je met `F2`. Met `Shift+F2` hernoem je een of meer documenten met een sjabloon uit de herkende gegevens, zoals {datum} {relatie} {factuurnummer}. Het venster toont vooraf elke nieuwe naam; documenten waarvan een gegeven ontbreekt, sla je desgewenst over.',
          'Een naam die al bestaat, wordt nooit overschreven: het programma kiest dan een vrije naam.',
        ],
      },
      {
        id: 'ocr-kader',
        title: 'Tekst selecteren (OCR-kader)',
        text: [
          "Staat een gegeven niet goed in Gegevens, trek dan met `Alt+O` een kader over het voorbeeld. De tekst binnen het kader wordt herkend en verschijnt in een kaartje, met de bedragen, IBAN's en datums apart om te kopiëren.",
          'Hetzelfde doet de knop Tekst selecteren in de zoombalk. Esc sluit eerst het kaartje en stopt daarna het selecteren.',
        ],
        figures: [
          {
            image: 'ocr-kader-paneel',
            alt: 'Een kader over de laatste regels van een bon, met de herkende tekst en bedragen',
            narrow: true,
          },
        ],
      },
      {
        id: 'e-facturen',
        title: 'E-facturen (UBL)',
        text: [
          'Een UBL-e-factuur (XML) toont het voorbeeld als leesbare factuur, met de regels, de btw en de betaalgegevens. De gegevens komen rechtstreeks uit de XML; er wordt niets geschat. Bijlagen in de e-factuur sla je op naast de factuur, en met Converteren naar maak je er een PDF van.',
        ],
        figures: [{ image: 'efactuur-paneel', alt: 'Een e-factuur als leesbare factuur', narrow: true }],
      },
    ],
  },
  {
    id: 'valuta',
    title: 'Valuta en wisselkoersen',
    topics: [
      {
        id: 'omrekenen',
        title: 'Omrekenen op de factuurdatum',
        text: [
          'Het programma haalt de referentiekoersen van de Europese Centrale Bank op, ververst ze regelmatig en bewaart ze, zodat ze ook zonder internet beschikbaar zijn.',
          'Een factuur in een andere valuta dan euro toont in Gegevens de valuta met zijn naam; het veld Totaal in EUR zet je aan of uit onder Instellingen > Herkende gegevens.',
          'Het tabblad Valuta in de Quick-tools rekent het bedrag om naar euro: met de koers op de documentdatum en met die van vandaag, met het koersverschil ertussen. Een klik op de datum kiest een andere dag; een ander bedrag of een andere valuta typ of kies je erboven.',
        ],
        figures: [{ image: 'valuta-paneel', alt: 'Het tabblad Valuta met een dollarfactuur in euro', narrow: true }],
      },
      {
        id: 'koersenblok',
        title: 'Het koersenblok aanpassen',
        text: [
          'Linksonder in de zijbalk staan de nieuwste ECB-koersen voor hooguit drie valutaparen, met de datum van de publicatie en de verandering ten opzichte van de vorige publicatie. Met de knop die verschijnt als je de muis erop houdt, haal je ze meteen opnieuw op. Kies de paren en de richting onder Instellingen > Wisselkoersen: EUR/USD toont hoeveel dollar een euro is, USD/EUR andersom.',
        ],
        figures: [
          { image: 'instellingen-wisselkoersen', alt: 'De instellingen van het koersenblok', narrow: true },
          { image: 'koersenblok', alt: 'Het koersenblok met drie valutaparen en hun verandering', narrow: true },
        ],
      },
    ],
  },
  {
    id: 'bank',
    title: 'Bankafschriften',
    topics: [
      {
        id: 'transacties',
        title: 'Transacties doorzoeken',
        text: [
          'Een MT940- of CAMT.053-bestand toont in het voorbeeld de transacties met datum, tegenrekening, omschrijving en bedrag. Het zoekveld erboven zoekt in namen, omschrijvingen en bedragen.',
        ],
      },
      {
        id: 'afletteren',
        title: 'Afletteren',
        text: [
          'Met Afletteren… in `Ctrl+K` koppel je de betalingen van het afschrift aan de facturen en bonnen in een map. Het programma zoekt bij elke betaling een document met hetzelfde bedrag en een passende datum, en toont apart wat zonder bon is en welke facturen nog niet betaald zijn.',
          'Een afschrijving hoort bij een inkoopfactuur, een bijschrijving bij een verkoopfactuur of creditnota; inkoop of verkoop volgt uit de markering of de naam van de map. Zegt geen van beide iets, dan wordt een betaling de andere kant op hooguit Twijfel. Zolang er documenten nog niet gelezen zijn, staat er Nog niet gelezen in plaats van Zonder bon. Een document waarvan de bedragen niet kloppen, wordt nooit zeker gekoppeld.',
        ],
      },
      {
        id: 'belastingdienst',
        title: 'Betalingen aan de Belastingdienst',
        text: [
          'Bij een betaling aan de Belastingdienst leest het programma het betalingskenmerk en toont het waarvoor de betaling is, zoals een aangifte omzetbelasting met het tijdvak.',
        ],
        figures: [{ image: 'bank-paneel', alt: 'Een bankafschrift in het voorbeeld', narrow: true }],
      },
    ],
  },
  {
    id: 'rapportages',
    title: 'Auditfiles en XBRL',
    topics: [
      {
        id: 'auditfile',
        title: 'Auditfiles (XAF)',
        text: [
          'Een auditfile (XAF 3 of 4, of ADF) toont in het voorbeeld de administratie, de periode en de controles. De tabbladen Overzicht, Proefbalans, Mutaties en Relaties staan erboven; elke lijst is te doorzoeken, en een klik op een rekening in de proefbalans toont haar mutaties.',
          'Een XAF 3-bestand zet je met Converteren naar om in XAF 4.0; het origineel blijft staan. Bij de controles van het nieuwe bestand staat waaruit het is omgezet.',
        ],
        figures: [
          { image: 'auditfile-paneel', alt: 'Een auditfile in het voorbeeld', narrow: true },
          { image: 'auditfile-mutaties', alt: 'De mutaties van een auditfile, gezocht op huur', narrow: true },
          { image: 'xaf40-paneel', alt: 'Een auditfile na het omzetten naar XAF 4.0', narrow: true },
        ],
      },
      {
        id: 'xbrl',
        title: 'XBRL en Inline XBRL',
        text: [
          'XBRL-rapporten herkent het programma aan hun extensie; ze staan in de lijst als XBRL-rapport en zijn te vinden met type:xbrl in de zoekbalk.',
          'Een XBRL-rapport, zoals een jaarrekening voor de KvK, toont in het voorbeeld de naam van de onderneming, het KvK-nummer, de periode en de taxonomie. Onder Feiten staan de posten met hun Nederlandse label en een kolom per periode. Zoek op post, concept, dimensie of bedrag; een klik op een post toont het concept, de periode en de waarde zoals ze in het document staat.',
          'Bij een Inline XBRL-rapport toont Document het rapport zelf, met de feiten gemarkeerd. Een klik op een feit opent de post onder Feiten, en Toon in document wijst een post in het rapport aan. Scripts in het document worden niet uitgevoerd en niets wordt van internet gehaald.',
          'De labels komen uit de taxonomie die naast het rapport staat; een post zonder label toont de naam van het concept. Details toont de controles (contexten, eenheden, dubbele feiten), de taxonomie en de contexten en eenheden van het rapport.',
        ],
        figures: [
          { image: 'xbrl-paneel', alt: 'Een jaarrekening in Inline XBRL met de feiten en hun labels', narrow: true },
          {
            image: 'xbrl-document',
            alt: 'Het document van een Inline XBRL-rapport met de feiten gemarkeerd',
            narrow: true,
          },
        ],
      },
    ],
  },
  {
    id: 'btw',
    title: 'Btw berekenen',
    topics: [
      {
        id: 'btw-berekenen',
        title: 'De btw van een selectie of een hele map',
        text: [
          'Selecteer facturen en bonnen: de balk onder de lijst telt het totaal en de btw op uit de herkende gegevens. Zoek in een map en submappen met btw: om documenten met een bepaald btw-bedrag, btw-nummer of verlegde btw (btw:verlegd) te vinden.',
          'Voor de aangifte kies je met de rechtermuisknop op een of meer mappen Btw berekenen (met submappen), of je drukt `Ctrl+Shift+B` op een selectie. Het venster Btw-totalen telt per periode de rubrieken van de aangifte omzetbelasting op, met het saldo en de zekerheid van de herkenning. Vergroten toont de aangifte groot.',
          'Elk document telt met de tarieven van zijn eigen datum: het lage tarief was 6% tot en met 2018, het hoge tarief 19% tot oktober 2012. Assurantiebelasting, toeristenbelasting, accijns, energiebelasting en statiegeld zijn geen btw en tellen niet mee als voorbelasting; btw van een leverancier met een buitenlands btw-nummer ook niet. Mappen die niet te openen waren en opgeslagen controles die niet te lezen zijn, staan boven de rubrieken.',
        ],
        figures: [
          { image: 'btw-menu', alt: 'Btw berekenen in het menu van de rechtermuisknop' },
          { image: 'btw', alt: 'Het venster Btw-totalen met de rubrieken van een kwartaal' },
        ],
      },
      {
        id: 'controleren',
        title: 'Controleren en bevestigen',
        text: [
          'Controleer de btw van elk document in Gegevens. Een vinkje naast het totaal betekent dat excl. btw en btw samen het totaal geven; een waarschuwing betekent dat ze niet optellen. Kloppen de bedragen niet (excl. btw plus btw is niet het totaal, de btw past niet bij het tarief, of een gewone factuur heeft een negatieve grondslag), dan staat er controleren met de reden: zo’n document telt in geen enkel totaal mee tot je de btw hebt bevestigd. Bij verlegde of intracommunautaire btw berekent het programma de btw die de afnemer aangeeft.',
          'In Btw-totalen loop je met Controleren de documenten langs die niet helemaal zeker zijn: naast het document staan de datum, de relatie, het tarief, de grondslag en de btw, te verbeteren waar nodig. Bevestigen (Enter) bewaart de controle in het bestand zelf, zodat ze ook later en in een ander venster geldt.',
        ],
        figures: [{ image: 'btw-controleren', alt: 'Een factuur controleren naast het formulier met de btw' }],
      },
      {
        id: 'markeren',
        title: 'Mappen markeren als debiteuren of crediteuren',
        text: [
          'Geef een map met de rechtermuisknop of `Ctrl+K` de markering Debiteuren of Crediteuren. Zo weet het programma of de documenten erin verkoop- of inkoopfacturen zijn. De markering gaat mee als je de map verplaatst of hernoemt.',
        ],
        figures: [
          { image: 'markeren-menu', alt: 'Het menu om een map te markeren' },
          { image: 'markeren', alt: 'Gemarkeerde mappen in de lijst' },
          { image: 'btw-mappen', alt: 'Btw-totalen waarin de documenten de markering van hun map volgen' },
        ],
      },
    ],
  },
  {
    id: 'converteren',
    title: 'Converteren',
    topics: [
      {
        id: 'converteren-naar',
        title: 'Converteren naar',
        text: [
          "Het programma zet bestanden om zonder het origineel te veranderen: PDF en foto naar JPG, Word, Excel, foto's en e-facturen naar PDF, MT940 naar CAMT.053 en andersom, en auditfiles naar XAF 4.0. Het nieuwe bestand komt naast het origineel; een bestaande naam wordt nooit overschreven.",
        ],
        steps: [
          'Selecteer een of meer bestanden.',
          'Klik met de rechtermuisknop op de selectie.',
          'Kies Converteren naar.',
          'Kies het formaat; alleen de formaten die bij de selectie passen, staan erin.',
          'Wacht tot de melding onderin verschijnt.',
          'Het nieuwe bestand staat naast het origineel in de lijst.',
        ],
        figures: [
          { image: 'converteren', alt: 'Het menu Converteren naar' },
          { image: 'converteren-camt', alt: 'Een MT940-afschrift omgezet naar CAMT.053', narrow: true },
          { image: 'efactuur-menu', alt: 'Een e-factuur omzetten naar PDF' },
        ],
      },
      {
        id: 'naar-pdf',
        title: "Foto's van bonnen naar PDF",
        text: [
          "Selecteer foto's van bonnen en kies in de Quick-tools het tabblad Naar PDF, of druk `Alt+C`. Kies A4 of het originele formaat, en of de foto's samen één PDF worden. Foto's die op hun kant staan, komen rechtop in de PDF.",
        ],
        figures: [{ image: 'hb-naar-pdf', alt: "Het tabblad Naar PDF met geselecteerde foto's", narrow: true }],
      },
    ],
  },
  {
    id: 'bestanden',
    title: 'Bestanden beheren',
    topics: [
      {
        id: 'statussen',
        title: 'Statussen',
        text: [
          'Geef een bestand een status om je werk bij te houden: Te verwerken, Vraag klant, Gecontroleerd of Geboekt. In de lijst gaat dat met de toetsen `1` tot en met `4`, `0` wist de status; ook via de rechtermuisknop. De status blijft bij het bestand als je het verplaatst of hernoemt.',
        ],
        figures: [{ image: 'hb-menu', alt: 'Het menu van de rechtermuisknop met de statussen' }],
      },
      {
        id: 'uitpakken',
        title: 'Uitpakken (ZIP, RAR, 7-Zip)',
        text: [
          'Archieven (ZIP, RAR, 7-Zip en TAR) herkent het programma in de lijst; de kolom Type noemt hun soort. Het voorbeeld toont wat erin zit als een boom van mappen en bestanden.',
          'Kies Uitpakken… met de rechtermuisknop om het archief in een map uit te pakken; is het met een wachtwoord beveiligd, dan vraagt het programma erom. Bestanden uit het voorbeeld sleep je ook los naar een map: alleen die worden uitgepakt.',
        ],
      },
      {
        id: 'beheren',
        title: 'Kopiëren, knippen, plakken en slepen',
        text: [
          "Kopieer bestanden met `Ctrl+C`, knip ze met `Ctrl+X` en plak ze met `Ctrl+V`; dat werkt ook met andere programma's. Sleep bestanden naar een map in de lijst, naar het andere paneel, naar de zijbalk of naar een ander programma. Bestaat een naam al, dan blijven beide bestanden bewaard.",
          'Verwijderen (Del) verplaatst naar de Prullenbak; terugzetten kan daar. Een nieuwe map maak je met `Ctrl+Shift+N`.',
        ],
        figures: [{ image: 'slepen', alt: 'Een factuur wordt naar het andere paneel gesleept' }],
      },
    ],
  },
  {
    id: 'instellingen',
    title: 'Instellingen',
    topics: [
      {
        id: 'instellingen-overzicht',
        title: 'Alle instellingen',
        text: [
          "Open de instellingen met `Ctrl+,` of de knop linksonder. Elke keuze geldt meteen; er is geen OK-knop. Onder Weergave kies je hoe bestanden getoond worden en zet je het voorbeeldvenster, de gegevenskolommen, tabbladen en twee panelen aan of uit. Onder Afbeeldingen bepaal je of foto's automatisch rechtop worden gezet.",
          'Onder Herkende gegevens kies je welke velden in Gegevens staan, in welke volgorde en hoe breed, en of bedragen in het voorbeeld gemarkeerd worden. Onder Thema kies je licht, donker of de instelling van het systeem.',
        ],
        figures: [
          { image: 'instellingen-weergave', alt: 'De instellingen van de weergave', narrow: true },
          { image: 'instellingen-afbeeldingen', alt: 'De instellingen van afbeeldingen', narrow: true },
          { image: 'instellingen-gegevens', alt: 'De instellingen van de herkende gegevens', narrow: true },
          { image: 'instellingen-thema', alt: 'De keuze van het thema', narrow: true },
        ],
      },
      {
        id: 'privacy',
        title: 'Wat er over internet gaat',
        text: [
          'Je bestanden blijven op je computer: herkennen, tekstherkenning en converteren gebeuren op de computer zelf. Over internet gaan alleen de wisselkoersen, die het programma bij de Europese Centrale Bank ophaalt, en de controle op een nieuwe versie.',
        ],
      },
    ],
  },
];
