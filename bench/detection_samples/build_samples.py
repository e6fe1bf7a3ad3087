#!/usr/bin/env python3
"""Writes the labelled detection samples (*.jsonl) from the marked-up texts below.

A finding is written in the text as [[TYPE|surface]]; the script removes the
marks and records each surface's offsets in Unicode code points. Numbers with
check digits (IBANs, tax ids) are computed here so that they are valid, or
deliberately invalid in the look-alike set. Run it after editing a text:
    python3 bench/detection_samples/build_samples.py
"""

import json
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
MARK = re.compile(r"\[\[([A-Z_]+)\|(.+?)\]\]")


def mod11_10(digits: str) -> str:
    product = 10
    for c in digits:
        s = (int(c) + product) % 10
        if s == 0:
            s = 10
        product = (2 * s) % 11
    check = 11 - product
    return "0" if check == 10 else str(check)


def tax_id(body: str) -> str:
    return body + mod11_10(body)


def iban(country: str, bban: str, grouped: bool = True) -> str:
    moved = bban + country + "00"
    number = int("".join(str(int(ch, 36)) for ch in moved))
    value = f"{country}{98 - number % 97:02d}{bban}"
    if not grouped:
        return value
    return " ".join(value[i:i + 4] for i in range(0, len(value), 4))


def luhn_valid(number: str) -> bool:
    digits = [int(c) for c in number if c.isdigit()]
    total = 0
    for i, d in enumerate(reversed(digits)):
        if i % 2 == 1:
            d *= 2
            if d > 9:
                d -= 9
        total += d
    return total % 10 == 0


def pension_number(body: str) -> str:
    """German pension insurance number: the letter as two digits, weights 2,1,2,5,7,1,2,1,2,1,2,1."""
    letter = ord(body[8]) - ord("A") + 1
    digits = body[:8] + f"{letter:02d}" + body[9:11]
    weights = [2, 1, 2, 5, 7, 1, 2, 1, 2, 1, 2, 1]
    total = sum((int(d) * w) // 10 + (int(d) * w) % 10 for d, w in zip(digits, weights))
    return body + str(total % 10)


def austrian_number(serial: str, date: str) -> str:
    weights = [3, 7, 9, 5, 8, 4, 2, 1, 6]
    total = sum(int(d) * w for d, w in zip(serial + date, weights))
    assert total % 11 != 10
    return serial + str(total % 11) + date


def aba(body: str) -> str:
    total = sum(int(d) * w for d, w in zip(body, [3, 7, 1] * 3))
    return body + str((10 - total % 10) % 10)


def id_card(serial: str) -> str:
    total = 0
    for i, ch in enumerate(serial):
        value = int(ch) if ch.isdigit() else ord(ch) - ord("A") + 10
        total += value * [7, 3, 1][i % 3]
    return serial + str(total % 10)


N = {
    "TAX1": tax_id("4712389404"),
    "TAX2": tax_id("8630957128"),
    "TAX3": tax_id("5738209146"),
    "IBAN1": iban("DE", "370400440532013000"),
    "IBAN2": iban("DE", "500105175407324931"),
    "IBAN3": iban("DE", "120300000000202051"),
    "IBAN4": iban("GB", "NWBK60161331926819"),
    "IBAN5": iban("DE", "200411330123456789", grouped=False),
    "IBAN6": iban("AT", "1904300234573201"),
    "PEN1": pension_number("15070649C10"),
    "PEN2": pension_number("53220981K51"),
    "PEN3": pension_number("24011272W08"),
    "AT1": austrian_number("123", "010180"),
    "AT2": austrian_number("432", "150272"),
    "ABA1": aba("02100002"),
    "ABA2": aba("11100061"),
    "ID1": id_card("T22000129"),
}
N["PEN2_SPACED"] = f"{N['PEN2'][:2]} {N['PEN2'][2:8]} {N['PEN2'][8]} {N['PEN2'][9:]}"
N["AT2_SPACED"] = f"{N['AT2'][:4]} {N['AT2'][4:]}"
# An IBAN whose check digits are off by one, and a card number failing Luhn.
_good = iban("DE", "760700120750007700", grouped=False)
N["BAD_IBAN1"] = _good[:2] + f"{(int(_good[2:4]) + 1) % 100:02d}" + _good[4:]
N["BAD_IBAN2"] = "DE00 1234 5678 9012 3456 78"
N["BAD_CARD1"] = "4111 1111 1111 1112"
N["BAD_CARD2"] = "5500 0000 0000 0005"
assert not luhn_valid(N["BAD_CARD1"]) and not luhn_valid(N["BAD_CARD2"])


DE_LETTERS = [
    """[[ORGANIZATION|Rheinblick Logistik GmbH]] · [[ADDRESS|Lindenallee 14]] · [[ADDRESS|50668 Köln]]

Frau
[[PERSON|Sabine Schneider]]
[[ADDRESS|Am Gierlichshof 45c]]
[[ADDRESS|53229 Bonn]]

[[LOCATION|Köln]], den [[DATE|14. März 2025]]

Ihre Rechnung vom [[DATE|03.03.2025]]

Sehr geehrte Frau [[PERSON|Schneider]],

vielen Dank für Ihre Nachricht. Den Betrag von [[MONETARY_VALUE|1.250,00 €]] überweisen wir auf Ihr Konto [[IBAN|{IBAN1}]].
Für Rückfragen erreichen Sie mich unter [[PHONE|0221 98765432]] oder [[EMAIL|t.mueller@rheinblick-logistik.example]].

Mit freundlichen Grüßen
[[PERSON|Thomas Müller]]
Geschäftsführer""",
    """Sehr geehrter Herr [[PERSON|Andreas Fischer]],

wie telefonisch besprochen, bestätigen wir den Termin am [[DATE|22.04.2025]] in unserer Niederlassung in [[LOCATION|Frankfurt am Main]].
Bitte bringen Sie Ihre Steuer-Identifikationsnummer mit; laut unseren Unterlagen lautet sie [[TAX_ID|{TAX1}]].

Mit freundlichen Grüßen
[[PERSON|Katrin Meyer]]
[[ORGANIZATION|Meyer & Wagner Steuerberatung GmbH & Co. KG]]
[[ADDRESS|Musterweg 5]], [[ADDRESS|61348 Bad Homburg vor der Höhe]]""",
    """[[ORGANIZATION|Finanzamt Köln-Altstadt]]
[[ADDRESS|Am Weidenbach 2-4]]
[[ADDRESS|50676 Köln]]

Herrn
[[PERSON|Stefan Wagner]]
[[ADDRESS|Im Burgfeld 35]]
[[ADDRESS|50997 Köln]]

Einkommensteuerbescheid für 2023

Sehr geehrter Herr [[PERSON|Wagner]],
Ihre Steuer-ID [[TAX_ID|{TAX2}]]. Bitte geben Sie diese Nummer bei allen Rückfragen an.
Die Erstattung von [[MONETARY_VALUE|842,17 €]] wird auf das Konto [[IBAN|{IBAN2}]] überwiesen.""",
    """An das
[[ORGANIZATION|Jobcenter Berlin Mitte]]
[[ADDRESS|Seydelstraße 2-5]]
[[ADDRESS|10117 Berlin]]

Widerspruch gegen den Bescheid vom [[DATE|05.02.2025]]

Sehr geehrte Damen und Herren,

hiermit lege ich gegen Ihren Bescheid Widerspruch ein. Ich wohne seit dem [[DATE|1. Januar 2024]] in der [[ADDRESS|An der Alster 12]], [[ADDRESS|20099 Hamburg]].
Meine neue Telefonnummer lautet [[PHONE|040 30123456]].

Mit freundlichen Grüßen
[[PERSON|Mehmet Yılmaz]]""",
    """Sehr geehrte Frau Dr. [[PERSON|Julia Becker]],

die [[ORGANIZATION|Bundesagentur für Arbeit]] hat uns mitgeteilt, dass Ihr Antrag bewilligt wurde.
Die Unterlagen senden wir an Ihre Anschrift [[ADDRESS|Auf dem Berg 3]], [[ADDRESS|72070 Tübingen]].
Bei Fragen wenden Sie sich bitte an Herrn [[PERSON|Christian Schulz]], Telefon [[PHONE|07071 123456]].

Freundliche Grüße
[[PERSON|Laura Richter]]
[[ORGANIZATION|Landratsamt Tübingen]]""",
    """Rechnung Nr. 2025-0417

[[ORGANIZATION|Elbtal Software AG]]
[[ADDRESS|Schillerstraße 18]]
[[ADDRESS|01069 Dresden]]
[[COMPANY_REG|HRB 12345]], [[ORGANIZATION|Amtsgericht Dresden]]
USt-IdNr. [[VAT_ID|DE{VAT1}]]

Sehr geehrter Herr [[PERSON|Markus Klein]],
für die Leistungen im [[DATE|Februar 2025]] berechnen wir [[MONETARY_VALUE|3.480,00 EUR]].
Zahlbar bis [[DATE|31.03.2025]] auf [[IBAN|{IBAN3}]].""",
    """Sehr geehrte Frau [[PERSON|Anna Kowalska]],

Ihr Antrag auf Wohngeld ist bei der [[ORGANIZATION|Stadtverwaltung Mainz]] eingegangen.
Wir prüfen die Angaben zu Ihrer Wohnung in der [[ADDRESS|Rheinallee 40]], [[ADDRESS|55118 Mainz]].
Über das Ergebnis unterrichten wir Sie bis zum [[DATE|30. Juni 2025]].

Mit freundlichen Grüßen
Im Auftrag
[[PERSON|Peter Schröder]]""",
    """Kündigung des Mietvertrags

Sehr geehrter Herr [[PERSON|Lukas Neumann]],

hiermit kündige ich den Mietvertrag über die Wohnung [[ADDRESS|Berliner Straße 7]], [[ADDRESS|60311 Frankfurt am Main]], fristgerecht zum [[DATE|31.07.2025]].
Die Kaution von [[MONETARY_VALUE|2.100 €]] überweisen Sie bitte auf mein Konto [[IBAN|{IBAN5}]].
Ich bin per E-Mail unter [[EMAIL|sandra.wolf@example.de]] erreichbar.

Mit freundlichen Grüßen
[[PERSON|Sandra Wolf]]""",
    """Sehr geehrte Damen und Herren,

im Auftrag unserer Mandantin, der [[ORGANIZATION|Nordlicht Energie KGaA]], teilen wir mit, dass das Verfahren vor dem [[ORGANIZATION|Landgericht Hamburg]] unter dem Aktenzeichen [[CASE_NUMBER|312 O 45/24]] geführt wird.
Ansprechpartnerin ist Frau [[PERSON|Monika Schwarz]].

Mit freundlichen Grüßen
[[PERSON|Jan Koch]]
Rechtsanwalt""",
    """Einladung zur Mitgliederversammlung

Liebe Mitglieder,

die Versammlung des [[ORGANIZATION|Turnverein Bad Cannstatt e.V.]] findet am [[DATE|12. Mai 2025]] im Vereinsheim, [[ADDRESS|Im Wiesengrund 8]], [[ADDRESS|70372 Stuttgart]], statt.
Anmeldungen nimmt [[PERSON|Piotr Nowak]] unter [[PHONE|0711 5566778]] entgegen.

Der Vorstand""",
    """Sehr geehrter Herr [[PERSON|Michael Schmidt]],

das [[ORGANIZATION|Polizeipräsidium München]] hat uns Ihren Unfallbericht vom [[DATE|08.01.2025]] übersandt.
Das Kennzeichen des beteiligten Fahrzeugs lautet [[LICENSE_PLATE|M-AB 1234]].
Wir bitten Sie, die Schadensnummer bei allen Schreiben anzugeben.

Mit freundlichen Grüßen
[[ORGANIZATION|Isartal Versicherung AG]]""",
    """Sehr geehrter Herr [[PERSON|Tobias Krüger]],

wir bestätigen den Eingang Ihrer Bewerbung vom [[DATE|2. April 2025]]. Das Vorstellungsgespräch findet in unserem Büro in der [[ADDRESS|Hohenzollernring 54]], [[ADDRESS|50672 Köln]] statt.
Bitte melden Sie sich am Empfang bei Frau [[PERSON|Nicole Hartmann]].

Mit freundlichen Grüßen
[[ORGANIZATION|Domblick Personalservice GmbH]]""",
    """Betreff: Ihr Antrag auf Elterngeld

Sehr geehrte Frau [[PERSON|Lena Zimmermann]],

die [[ORGANIZATION|Elterngeldstelle des Landkreises Göttingen]] hat Ihren Antrag vom [[DATE|11.03.2025]] geprüft. Die Zahlung erfolgt ab [[DATE|1. Mai 2025]] auf das Konto [[IBAN|{IBAN6}]].
Rückfragen richten Sie bitte an das [[ORGANIZATION|Landratsamt Göttingen]], [[ADDRESS|Reinhäuser Landstraße 4]], [[ADDRESS|37083 Göttingen]].""",
    """Herrn
[[PERSON|Klaus Lehmann]]
[[ADDRESS|Zum Sportplatz 9]]
[[ADDRESS|66111 Saarbrücken]]

Sehr geehrter Herr [[PERSON|Lehmann]],

die [[ORGANIZATION|Stadtwerke Saarbrücken GmbH]] teilen Ihnen mit, dass der Zählerstand am [[DATE|30.12.2024]] abgelesen wurde. Ihr Abschlag beträgt künftig [[MONETARY_VALUE|68,00 €]].""",
    """Bescheinigung

Hiermit bestätigen wir, dass Frau [[PERSON|Ayşe Kaya]], geboren am [[DATE|17.09.1988]], seit dem [[DATE|01.10.2020]] bei der [[ORGANIZATION|Mainufer Pflegedienst gGmbH]] beschäftigt ist.
Das [[ORGANIZATION|Bundesministerium der Finanzen]] und die [[ORGANIZATION|Deutsche Rentenversicherung Bund]] erhalten eine Kopie.

[[LOCATION|Offenbach]], den [[DATE|3. Februar 2025]]
[[PERSON|Stefanie Weber]]""",
]

EN_LETTERS = [
    """[[ORGANIZATION|Harbour View Consulting Ltd]]
[[ADDRESS|221B Baker Street]]
[[ADDRESS|London NW1 6XE]]

[[DATE|14 March 2025]]

Dear Mr [[PERSON|Oliver Evans]],

Thank you for your letter of [[DATE|3 March 2025]]. Please transfer the outstanding balance of [[MONETARY_VALUE|£1,250.00]] to our account [[IBAN|{IBAN4}]].
If you have any questions, call me on [[PHONE|+44 20 7946 0958]] or write to [[EMAIL|emily.roberts@harbourview.example]].

Yours sincerely,
[[PERSON|Emily Roberts]]""",
    """Dear Ms [[PERSON|Sarah Thomas]],

Your appointment at the [[ORGANIZATION|Department for Work and Pensions]] office in [[LOCATION|Leeds]] is on [[DATE|22 April 2025]].
Please bring proof of address, for example a utility bill showing [[ADDRESS|17 Park Lane]], [[ADDRESS|Leeds LS1 4AP]].

Yours sincerely,
[[PERSON|George Walker]]
[[ORGANIZATION|Leeds City Council]]""",
    """[[ADDRESS|1600 Pennsylvania Avenue NW]], [[ADDRESS|Washington, DC 20500]]

Dear Mrs. [[PERSON|Patricia Brown]],

Thank you for writing on [[DATE|January 12, 2025]]. Your letter has been forwarded to the [[ORGANIZATION|Department of Education]].

Sincerely,
[[PERSON|Robert Williams]]""",
    """Dear Dr. [[PERSON|Jennifer Miller]],

We are pleased to confirm your appointment as a visiting lecturer at the [[ORGANIZATION|University of Edinburgh]] from [[DATE|1 September 2025]].
Your contract will be sent to [[ADDRESS|Flat 3, 42 Marchmont Road]], [[ADDRESS|Edinburgh EH9 1HY]].
Please contact [[PERSON|David Taylor]] at [[EMAIL|d.taylor@ed.example.ac.uk]] with any questions.

Kind regards,
[[PERSON|Linda Wilson]]""",
    """Dear Sir or Madam,

I write on behalf of my client, [[PERSON|James Smith]], regarding the claim before the [[ORGANIZATION|Central London County Court]].
My client lives at [[ADDRESS|10 Downing St]], [[ADDRESS|London SW1A 2AA]], and can be reached on [[PHONE|020 7946 0123]].
The hearing is listed for [[DATE|March 5, 2025]].

Yours faithfully,
[[PERSON|Mary Johnson]]
[[ORGANIZATION|Johnson & Partners LLP]]""",
    """Invoice 4471

[[ORGANIZATION|Blue Ridge Analytics Inc]]
[[ADDRESS|350 Fifth Avenue, Suite 300]]
[[ADDRESS|New York, NY 10118]]

Bill to: [[PERSON|Michael Davis]], [[ADDRESS|88 Elm Street, Apt 4B]], [[ADDRESS|Boston, MA 02110]]

Amount due: [[MONETARY_VALUE|$4,820.00]] by [[DATE|April 30, 2025]].
Questions: [[EMAIL|billing@blueridge.example]]""",
    """Dear Mr [[PERSON|John Jones]],

The [[ORGANIZATION|Ministry of Justice]] has received your application dated [[DATE|2 February 2025]].
A decision will be sent to you in [[LOCATION|Cardiff]] within eight weeks.

Yours sincerely,
[[PERSON|Sophie Wright]]""",
    """Dear colleagues,

The [[ORGANIZATION|High Court of Justice]] has listed the appeal of [[ORGANIZATION|Northwind Trading plc]] for [[DATE|June 10, 2025]].
Our counsel, [[PERSON|Daniel Green]], will attend. The papers were served on [[ORGANIZATION|Castle Freight Ltd]] at [[ADDRESS|45 Queen Street]], [[ADDRESS|Manchester M2 5HX]].

Best regards,
[[PERSON|Hannah Baker]]""",
    """Hello [[PERSON|Thomas Clarke]],

your order has shipped from our warehouse in [[LOCATION|Germany]] and should reach [[ADDRESS|12 Station Road]], [[ADDRESS|Bristol BS1 6QF]] by [[DATE|May 2, 2025]].
For tracking, contact [[ORGANIZATION|Rhine Valley Goods GmbH]] at [[PHONE|+49 30 12345678]].

Thanks,
[[PERSON|Lucy Hall]]""",
    """Dear Ms [[PERSON|Rachel Cooper]],

Thank you for contacting [[ORGANIZATION|Bristol City Council]]. Your council tax account for [[ADDRESS|7 Whiteladies Road]], [[ADDRESS|Bristol BS8 1PD]] has been updated from [[DATE|1 April 2025]].
If you have questions, write to [[EMAIL|counciltax@bristol.example]].

Yours sincerely,
[[PERSON|Mark Spencer]]
Revenues Team""",
    """Dear Professor [[PERSON|Alan Hughes]],

On behalf of the [[ORGANIZATION|Department of Physics]] at the [[ORGANIZATION|University of Glasgow]], I invite you to speak at our seminar on [[DATE|October 14, 2025]].
We will book a room for you at a hotel near [[ADDRESS|99 Argyle Street]], [[ADDRESS|Glasgow G2 8AH]].

Best wishes,
[[PERSON|Fiona Campbell]]""",
    """To whom it may concern,

This is to confirm that [[PERSON|William Turner]] has been employed by [[ORGANIZATION|Greenfield Health LLC]] since [[DATE|10/01/2019]].
He works at our office at [[ADDRESS|500 Market Street]], [[ADDRESS|San Francisco, CA 94105]].

Sincerely,
[[PERSON|Karen Lewis]]
Human Resources""",
]

DE_COURT = [
    """Das [[ORGANIZATION|Landgericht Frankfurt am Main]] hat die Klage mit Urteil vom [[DATE|12.03.2021]] ([[CASE_NUMBER|2-08 O 123/20]]) abgewiesen. Auf die Berufung des Klägers hat das [[ORGANIZATION|Oberlandesgericht Frankfurt am Main]] das Urteil teilweise abgeändert. Hiergegen richtet sich die vom Senat zugelassene Revision der Beklagten (vgl. [[ORGANIZATION|BGH]], Urteil vom [[DATE|22. Januar 2019]] - [[CASE_NUMBER|VI ZR 403/17]], NJW 2019, 1669).""",
    """Der Kläger, Herr [[PERSON|Thomas Hoffmann]], wohnhaft [[ADDRESS|Lindenstraße 12]], [[ADDRESS|44137 Dortmund]], begehrt von der Beklagten Zahlung von [[MONETARY_VALUE|12.500,00 €]] nebst Zinsen. Das [[ORGANIZATION|Amtsgericht Dortmund]] hat der Klage stattgegeben.""",
    """Die Beteiligten streiten über die Rechtmäßigkeit eines Bescheids des [[ORGANIZATION|Jobcenters Dortmund]] vom [[DATE|15.06.2022]]. Das [[ORGANIZATION|Sozialgericht Dortmund]] hat die Klage abgewiesen ([[CASE_NUMBER|S 19 AS 1234/22]]). Das [[ORGANIZATION|Landessozialgericht Nordrhein-Westfalen]] hat die Berufung zurückgewiesen.""",
    """Der Senat folgt der ständigen Rechtsprechung des [[ORGANIZATION|Bundesverwaltungsgerichts]] (vgl. [[ORGANIZATION|BVerwG]], Urteil vom [[DATE|27. Februar 2020]] - [[CASE_NUMBER|7 C 3/19]]) sowie des [[ORGANIZATION|Bundesverfassungsgerichts]]. Der Beschluss des [[ORGANIZATION|Verwaltungsgerichts Stuttgart]] vom [[DATE|04.05.2023]] ist daher aufzuheben.""",
    """Die Klägerin war bei der Beklagten, der [[ORGANIZATION|Hanse Logistik GmbH & Co KG]] mit Sitz in [[LOCATION|Hamburg]], seit dem [[DATE|01.04.2015]] als Disponentin beschäftigt. Das [[ORGANIZATION|Arbeitsgericht Hamburg]] hat die Kündigungsschutzklage abgewiesen. Das [[ORGANIZATION|BAG]] hat in vergleichbaren Fällen (Urteil vom [[DATE|20. Juni 2013]] - [[CASE_NUMBER|2 AZR 546/12]]) anders entschieden.""",
    """Gegen den Beschluss des [[ORGANIZATION|OLG München]] vom [[DATE|10.11.2021]] wendet sich der Beschwerdeführer, vertreten durch Rechtsanwältin [[PERSON|Claudia Braun]], [[ADDRESS|Maximilianstraße 30]], [[ADDRESS|80539 München]]. Das [[ORGANIZATION|LG München I]] hatte zuvor die Zwangsvollstreckung für zulässig erklärt.""",
    """Mit Bescheid vom [[DATE|18.08.2020]] setzte das [[ORGANIZATION|Finanzamt Stuttgart II]] die Einkommensteuer fest. Der [[ORGANIZATION|BFH]] hat die Sache an das [[ORGANIZATION|Finanzgericht Baden-Württemberg]] zurückverwiesen (Urteil vom [[DATE|14. Juli 2022]] - [[CASE_NUMBER|IV R 5/20]]). Nach § 15 Abs. 1 Satz 1 Nr. 2 EStG gehören die Vergütungen zu den Einkünften aus Gewerbebetrieb.""",
    """Das [[ORGANIZATION|Oberverwaltungsgericht für das Land Nordrhein-Westfalen]] hat mit Beschluss vom [[DATE|09.09.2021]] die Beschwerde zurückgewiesen. Der Kläger, [[PERSON|Ralf Becker]], betreibt in [[LOCATION|Münster]] eine Gaststätte. Die [[ORGANIZATION|Stadt Münster]] untersagte den Betrieb.""",
    """Die Staatsanwaltschaft hat gegen den Angeklagten Anklage erhoben. Das [[ORGANIZATION|Amtsgericht Tiergarten]] verurteilte ihn am [[DATE|5. Oktober 2022]]; das [[ORGANIZATION|Kammergericht]] verwarf die Revision (vgl. [[ORGANIZATION|KG]], Beschluss vom [[DATE|12.01.2023]] - [[CASE_NUMBER|3 Ws 12/23]]).""",
    """Der Antragsteller ist Eigentümer des Grundstücks [[ADDRESS|Am Mühlbach 7]] in [[LOCATION|Freiburg im Breisgau]]. Das [[ORGANIZATION|AG Freiburg]] hat den Antrag mit Beschluss vom [[DATE|02.02.2024]] zurückgewiesen; die Beschwerde hat nach der Rechtsprechung des [[ORGANIZATION|EuGH]] keinen Erfolg.""",
]

EN_RECORDS = [
    "Name: [[PERSON|James Smith]] | Date of birth: [[DATE|04/12/1985]] | Address: [[ADDRESS|42 Oak Lane]], [[ADDRESS|Leeds LS6 2AB]] | Phone: [[PHONE|+44 113 496 0123]] | Email: [[EMAIL|james.smith@example.com]]",
    "Patient: [[PERSON|Mary Johnson]]; DOB [[DATE|1979-06-30]]; admitted [[DATE|2024-11-02]] to [[ORGANIZATION|St Thomas' Hospital]], [[LOCATION|London]]; contact [[PHONE|020 7946 0345]].",
    "Customer [[PERSON|Robert Williams]] ([[EMAIL|rwilliams@example.org]]) paid [[MONETARY_VALUE|$249.99]] with card [[CREDIT_CARD|4111 1111 1111 1111]] on [[DATE|March 3, 2024]].",
    "Employee record: [[PERSON|Patricia Brown]], employed by [[ORGANIZATION|Acme Widgets Inc.]] since [[DATE|June 2018]]; home address [[ADDRESS|77 Maple Avenue]], [[ADDRESS|Springfield, IL 62704]].",
    "Account holder: [[PERSON|John Davies]], IBAN [[IBAN|{IBAN4}]], branch [[LOCATION|Manchester]].",
    "Visitor log: [[PERSON|Linda Wilson]] from [[ORGANIZATION|Northwind Trading plc]] signed in on [[DATE|12 February 2025]]; badge issued by reception.",
    "Server access by [[PERSON|David Taylor]] from [[IP_ADDRESS|203.0.113.45]] at 14:32 on [[DATE|2025-01-15]]; account [[EMAIL|dtaylor@example.net]].",
    "Tenant: [[PERSON|Sarah Thomas]], flat at [[ADDRESS|3 Riverside Drive]], [[ADDRESS|Cambridge CB4 1AA]]; landlord [[ORGANIZATION|Fenland Homes Ltd]].",
    "Claimant [[PERSON|Oliver Evans]] v. [[ORGANIZATION|Castle Freight Ltd]], [[ORGANIZATION|County Court at Birmingham]], claim filed [[DATE|5 May 2023]].",
    "Student: [[PERSON|Emily Roberts]], [[ORGANIZATION|University of Manchester]], enrolled [[DATE|September 2022]], emergency contact [[PERSON|George Roberts]] [[PHONE|+44 161 496 0789]].",
    "Shipping label: [[PERSON|Michael Davis]], [[ADDRESS|1600 Amphitheatre Parkway]], [[ADDRESS|Mountain View, CA 94043]], [[LOCATION|USA]].",
    "Booking: [[PERSON|Daniel Green]], guest of [[ORGANIZATION|Savoy Hotel Ltd]], [[ADDRESS|Strand]], [[ADDRESS|London WC2R 0EZ]], arrival [[DATE|18/06/2025]], phone [[PHONE|+44 20 7946 0001]].",
    "Donor: [[PERSON|Jennifer Miller]], [[ADDRESS|12 High Street]], [[ADDRESS|Oxford OX1 4AW]]; gift aid declared [[DATE|01/04/2024]]; reference [[EMAIL|jmiller@example.co.uk]].",
]

EN_PERSONS = [
    "Authors: [[PERSON|Allison, Timothy B.]]; [[PERSON|Mattmann, Chris A.]]; [[PERSON|Okafor, Chidi]]",
    "My name is [[PERSON|Tomomi Nishiyama]] and my friend is [[PERSON|Bonifacy Kaczmarek]].",
    "Hello, I am [[PERSON|Priya Raghunathan]] from the accounts team.",
    "The report was prepared by [[PERSON|T. B. Allison]] and reviewed by [[PERSON|J. K. Mensah]].",
    "Dear Mr [[PERSON|Nguyen]],\n\nthank you for meeting [[PERSON|Lucia Fernández]] last week. Ms [[PERSON|Fernández]] will send the draft.",
    "Present: [[PERSON|Ahmed Al-Farsi]] (chair), [[PERSON|Siobhan O'Connell]], [[PERSON|Wei Zhang]], [[PERSON|Olusegun Adeyemi]].",
    "Thank you for your patience.\n\nYours sincerely,\n[[PERSON|Marek Nowak]]",
    "Please forward the file to [[PERSON|Kwame Asante]] or to his assistant, [[PERSON|Hannah Lindqvist]].",
    "According to [[PERSON|Giuseppe Romano]], the shipment left [[LOCATION|Genoa]] on [[DATE|4 June 2024]].",
    "Interview notes: [[PERSON|Rodriguez, Maria Elena]] (applicant); interviewer [[PERSON|Patel, Sanjay]].",
    "I'm [[PERSON|Fatima Haddad]]; my colleague is [[PERSON|Dmitri Volkov]].",
    "Contact: [[PERSON|Sophie Dubois]], [[PHONE|+44 20 7946 0321]].",
    "Witness statement of [[PERSON|Emeka Nwosu]]. Mr [[PERSON|Nwosu]] states that he saw [[PERSON|Ingrid Johansson]] leave the building.",
    "cc: [[PERSON|Yuki Tanaka]], [[PERSON|Rahul Mehta]], [[PERSON|Aisha Bello]]",
    "Minutes taken by [[PERSON|K. Schultz]]; approved by Dr. [[PERSON|Ana Souza]].",
]

EN_IDENTITY = [
    "My social security number is [[SSN|536-22-1984]].",
    "SSN: [[SSN|536 22 1984]]",
    "Employee [[PERSON|Laura Chen]], SSN [[SSN|219099999]], start date [[DATE|March 1, 2024]].",
    "Name: [[PERSON|Carlos Mendoza]] | SSN: [[SSN|401-35-2277]] | DOB: [[DATE|07/14/1982]]",
    "Social Security No. [[SSN|078-05-1121]] belongs to [[PERSON|Grace Okonkwo]].",
    "Please confirm the social security numbers [[SSN|321-54-8765]] and [[SSN|123-45-6780]] on the W-2 forms.",
    "Taxpayer SSN [[SSN|245 67 1190]]; spouse SSN [[SSN|245 67 1191]].",
    "The applicant's Social Security number is [[SSN|587-31-0042]], and her daughter's is [[SSN|587-31-0043]].",
    "SSN (last updated [[DATE|2023-05-02]]): [[SSN|612-48-3305]]",
    "Record for [[PERSON|James Walker]]: ss# [[SSN|456-78-9123]], [[SSN|SSN 301-12-4455]] on the old card.".replace("[[SSN|SSN 301-12-4455]]", "SSN [[SSN|301-12-4455]]"),
    "Your National Insurance number is [[SSN|AB 12 34 56 C]]; keep it safe.",
    "National Insurance number [[SSN|QQ 12 34 56 C]] (specimen), NI number: [[SSN|JG103728A]].",
    "My passport number is [[ID_CARD|533401372]], issued [[DATE|12 May 2019]].",
    "Driver's license no. [[ID_CARD|D1234567]]; ID card number [[ID_CARD|T22000129]].",
    "Please pay into account number [[BANK_ACCOUNT|12345678]], routing number [[BANK_ACCOUNT|{ABA1}]].",
    "Sort code [[BANK_ACCOUNT|20-00-00]], account [[BANK_ACCOUNT|73849261]].",
    "ABA routing number [[BANK_ACCOUNT|{ABA2}]], checking account [[BANK_ACCOUNT|000123456789]].",
    "Call me at [[PHONE|(949) 666 - 6666]] or phone [[PHONE|9498888888]].",
]

DE_IDENTITY = [
    "Versicherungsnummer [[SSN|65 170839 J 003]]",
    "RV-Nr.: [[SSN|12010185M007]]",
    "Ihre Rentenversicherungsnummer lautet [[SSN|{PEN1}]].",
    "Bitte geben Sie bei Rückfragen die Versicherungsnummer [[SSN|{PEN2_SPACED}]] an.",
    "Die Versicherte [[PERSON|Aylin Doğan]] (Versicherungsnummer [[SSN|{PEN3}]]) beantragt Rehabilitation.",
    "Sozialversicherungsnummer: [[SSN|{AT1}]]",
    "SV-Nr. [[SSN|{AT2_SPACED}]], ausgestellt von der ÖGK.",
    "Personalausweisnummer [[ID_CARD|L01X00T47]], Reisepassnummer [[ID_CARD|C01X00T47]]",
    "Ausweis-Nr. [[ID_CARD|{ID1}]] (vorgelegt am [[DATE|12.03.2025]])",
    "Kontonummer [[BANK_ACCOUNT|532013000]], BLZ [[BANK_ACCOUNT|370 400 44]]",
    "Der Antragsteller [[PERSON|Schröder, Maximilian]] (Versicherungsnummer [[SSN|{PEN1}]]) wohnt in [[LOCATION|Leipzig]].",
    "Sehr geehrter Herr [[PERSON|Yılmaz]],\n\nIhre Versicherungsnummer [[SSN|{PEN2}]] ist seit dem [[DATE|1. Juli 2024]] gespeichert.",
]

PLACES = [
    "We flew from [[LOCATION|Frankfurt]] to [[LOCATION|Toronto]] and then drove to [[LOCATION|Montreal]].",
    "Sie wohnt seit 2019 in [[LOCATION|Regensburg]], ihr Bruder in [[LOCATION|Graz]].",
    "The conference moved from [[LOCATION|Lisbon]] to [[LOCATION|Barcelona]], [[LOCATION|Spain]].",
    "Born in [[LOCATION|Lagos]], [[LOCATION|Nigeria]], she studied in [[LOCATION|Edinburgh]].",
    "Die Lieferung aus [[LOCATION|Polen]] kam über [[LOCATION|Görlitz]] nach [[LOCATION|Dresden]].",
    "Offices in [[LOCATION|Mumbai]], [[LOCATION|Singapore]] and [[LOCATION|Sydney]].",
    "Er zog von [[LOCATION|Hamburg]] nach [[LOCATION|Zürich]] und später nach [[LOCATION|Wien]].",
    "Our supplier in [[LOCATION|Shenzhen]] ships via [[LOCATION|Rotterdam]].",
    "Die Familie stammt aus der [[LOCATION|Türkei]] und lebt heute in [[LOCATION|Duisburg]].",
    "He visited [[LOCATION|Kraków]] and [[LOCATION|Warsaw]] in [[DATE|May 2023]].",
    "The claimant resides in [[LOCATION|Bristol]], [[LOCATION|England]].",
    "Treffpunkt ist [[LOCATION|Freiburg im Breisgau]], danach geht es nach [[LOCATION|Basel]].",
]

LOOKALIKES = [
    ("version", "Das Update auf Version 1.2.3.4 behebt den Fehler; danach läuft 2.10.0.1 stabil."),
    ("version", "Release 10.4.12.1 replaces build 3.2.1.0 and firmware 4.0.2.17."),
    ("clock", "Die Sitzung beginnt um 09:30 Uhr und endet gegen 17:45:30 Uhr."),
    ("clock", "The train leaves at 10:15:45 and arrives at 12:30."),
    ("section", "Gemäß § 3.1.2.4 der Satzung und Abschnitt 2.1.3.4 gilt die Regel."),
    ("invalid_iban", "Die Nummer {BAD_IBAN1} ist keine gültige Kontonummer."),
    ("invalid_iban", "Beispiel einer falschen Angabe: {BAD_IBAN2}."),
    ("invalid_card", "Test card {BAD_CARD1} was declined, as was {BAD_CARD2}."),
    ("citation", "vgl. NJW-RR 2012, 1234 und NZA 2019, 567; ebenso BeckRS 2020, 12345."),
    ("citation", "Der Senat R II 2 hat dazu in BStBl II 2015, 123 Stellung genommen."),
    ("product", "Wir setzen Windows 11, Office 365 und das iPhone 15 Pro ein."),
    ("noun", "Die Kündigung der Wohnung wurde mit dem Einschreiben an die Verwaltung geschickt."),
    ("noun", "Im Jahr 2020 stieg die Zahl der Anträge. Am Montag 12 Uhr endet die Frist. An die 3 Beteiligten geht eine Kopie."),
    ("noun", "Die Ag-Konzentration im Wasser und die AG der Aktionäre sind Themen der Sitzung; LG und AG sind Abkürzungen."),
    ("noun", "Auf dem Weg zur Arbeit las er die Zeitung. Im Übrigen gilt das Gesetz."),
    ("order_number", "Order 4711-0815-22 shipped; invoice 2024-10-1234; Bestellnummer 123-45-67890."),
    ("order_number", "Auftrag 65170839-003 vom Lager; Los 2024-118-M7; Charge 4711 0815."),
    ("invalid_ssn", "The numbers 000-12-3456, 666-12-3456 and 912-34-5678 are never issued."),
    ("phone_like", "Bestand 415 867 5309 Stück; Tabelle 100 200 3000; Seiten 536 bis 540."),
    ("order_number", "Invoice 123-45-6789 is due; order no. 512-34-5678 left; Art.-Nr. JG103728A."),
    ("phone_like", "Siehe Seite 123 45 6789 und Tabelle 100 20 3000."),
    ("road", "Zwischen Auffahrt und Ausfahrt der Bundesstraße 31 gilt Tempo 80, ab der Kreisstraße 5 wieder 100."),
    ("path", "Vom Parkplatz führt der Rundwanderweg 4 hinauf, der Radweg 7 bleibt im Tal."),
    ("numbered_part", "Teil 2 des Kurses heißt Bioengineering 2, danach folgt Monitoring 4."),
    ("numbered_part", "Auf Platz 2 landete das Team aus der Nachbarschaft, der Stellplatz 9 bleibt frei."),
    ("title", "Kündigung Krankenkasse\nSehr geehrte Damen und Herren, anbei die Unterlagen."),
]

# People's names as letters and notes write them: after a salutation with an
# academic or professional title, before a noun, in the genitive, family name
# first (German lists and East Asian names), a family name alone once the
# whole name stood in the text, after a greeting or an introduction, and the
# given names of adults; and sentences of the same kinds without a name.
PERSON_MENTIONS = [
    "Sehr geehrte Frau Mag. [[PERSON|Lindtner]],\nwie besprochen sende ich Ihnen die Unterlagen.",
    "Sehr geehrter Herr Dipl.-Ing. [[PERSON|Wallner]], vielen Dank für die Pläne.",
    "Termin mit Herrn Ing. [[PERSON|Reisinger]] und Frau MMag. [[PERSON|Kogler]] am Vormittag.",
    "Die Abnahme macht Herr DI [[PERSON|Pichlmayr]] gemeinsam mit Frau Dr. med. [[PERSON|Seiwald]].",
    "[[PERSON|Johanna Weidinger]] leitet das Labor. Ich frage, ob Frau [[PERSON|Weidinger]] Zeit für die Prüfung hat.",
    "Bitte geben Sie Herrn [[PERSON|Brandstätter]] Bescheid, dass Herr [[PERSON|Wohlgemuth]] Anfang Mai kommt.",
    "[[PERSON|Sabine Ortlepp]] ist im Urlaub; Frau [[PERSON|Ortlepp]]s Vertretung übernimmt das Postfach.",
    "[[PERSON|Gerlinde Haberkorn]] und [[PERSON|Ottokar Haberkorn]] wohnen zusammen. Frau [[PERSON|Haberkorn]] ist tagsüber erreichbar, Herr [[PERSON|Haberkorn]] abends.",
    "[[PERSON|Tran Thi Mai]] joined the team in March. Ms. [[PERSON|Tran]] speaks three languages.",
    "Our new supplier contact is [[PERSON|Zhang Xiuying]]; please copy Ms. [[PERSON|Zhang]] on every order.",
    "[[PERSON|Ludmila Wernstedt]] rang on Monday. Later [[PERSON|Wernstedt]] sent the signed form.",
    "[[PERSON|Roswitha Kuchenbeck]] hat angerufen. Danach schickte [[PERSON|Kuchenbeck]] die Vollmacht.",
    "Hi, my name is [[PERSON|Zoraida]] and I would like to change my booking.",
    "Guten Tag, ich heiße [[PERSON|Dragica]].",
    "Hallo [[PERSON|Ailbhe]],\ndanke für die schnelle Antwort.",
    "Teilnehmerliste: [[PERSON|Hofmeister, Gudrun]]; [[PERSON|Lindemann, Jörg]]; [[PERSON|Wagner, Ulrike]]",
    "Fahrerin: [[PERSON|Silke Bräutigam]], Beifahrer: [[PERSON|Uwe Dittrich]]",
    "Am Empfang saßen [[PERSON|Frauke Jessen]] und [[PERSON|Bärbel Mertens]].",
    # Without a name.
    "Hallo Team,\ndie Besprechung beginnt heute später.",
    "Hallo zusammen, hier die Zahlen der Woche.",
    "Sehr geehrte Damen und Herren, anbei die Rechnung.",
    "The answer is Yes, and my name is on the list.",
    "Liebe Mitglieder, liebe Gäste,\ndas Sommerfest fällt aus.",
]


# People named where the lists may not know the name: two words after a
# salutation, office nouns and joined title abbreviations before a name,
# greetings whose comma ends the name, self-introductions, chat speakers,
# "Family, Given" lines, initials in author lists, Hungarian names family name
# first; and the same kinds of text without a name.
PERSON_RULES = [
    "Sehr geehrter Herr [[PERSON|Hinnerk Lüdeking]],\nvielen Dank für Ihren Anruf.",
    "Gestern hat Frau [[PERSON|Wiebke Ostendorp]] angerufen; Frau [[PERSON|Ostendorp]] bittet um Rückruf.",
    "Dear Mr. [[PERSON|Tarquin Pellowe]], thank you for your letter.",
    "Sehr geehrter Herr Direktor [[PERSON|Gerstenkorn]], wir danken für die Einladung.",
    "Frau Oberärztin Dr. [[PERSON|Meinecke]] übernimmt die Visite.",
    "Sehr geehrte Frau Kollegin, sehr geehrter Herr Vorsitzender, anbei das Protokoll.",
    "Frau Dipl.-Kffr. [[PERSON|Reinhild Sanders]] prüft den Abschluss.",
    "Mit freundlichen Grüßen\nDipl.-Betriebsw. [[PERSON|Okke Harmsen]]",
    "Hi [[PERSON|Gemma]], [[PERSON|Owen]] here. Can we move the call?",
    "Liebe Frau [[PERSON|Kreye]], [[PERSON|Sieglinde]] und ich kommen gern.",
    "Dear Ms. [[PERSON|Wang]], [[PERSON|Wang Jianguo]] will countersign.",
    "Vgl. Juris RdNr 17; ebenso RdNr 19 und Rn 20.",
    "Hello, this is [[PERSON|Ignatius]] speaking, I am calling about the parcel.",
    "Guten Morgen [[PERSON|Tjorven]],\nkurze Frage zum Termin.",
    "Grüß Gott [[PERSON|Leopold]], hier ist [[PERSON|Walburga]].",
    "[09:12] [[PERSON|Hinnerk]]: Bin unterwegs.\n[09:13] [[PERSON|Gesa Wilms]]: Alles klar.",
    "Anwesend:\n[[PERSON|Kranzbühler, Sieglinde]]\n[[PERSON|Harmsen, Eckhard]]\nEntschuldigt: niemand",
    "Please ask Dr [[PERSON|Pellowe]] to sign before Friday.",
    "[[PERSON|J. Kvistad]], [[PERSON|P. Lindqvist]] and [[PERSON|E. Marrow]] wrote the paper.",
    "Reviewed by [[PERSON|T. W. Hallbrook]].",
    "[[PERSON|Horváth Eszter]] (Buchhaltung) und [[PERSON|Molnár Bence]] kommen.",
    "[[PERSON|Martin Brandstätter]] und [[PERSON|Annegret Lüders]] unterschreiben.",
    "Die Unterlagen liegen bei [[PERSON|Korbinian Haslbeck]] im Sekretariat.",
    "Unterschrieben haben [[PERSON|Lioba Ostermaier]] und [[PERSON|Quirin Kagerer]].",
    "Die Protokollführung übernimmt [[PERSON|Thure Hülsmeier]].",
    "Rückfragen bitte an [[PERSON|Amrei Feichtlbauer]], Zimmer 4.",
    "Laut [[PERSON|Jördis Reemtsen]] ist die Frist gewahrt.",
    # Without a name.
    "Guten Morgen zusammen, die Sitzung beginnt um zehn.",
    "Please click here to confirm.",
    "Hier ist Platz für Ihre Notizen.",
    "[10:02] System: Sicherung abgeschlossen.",
    "Das gilt z. B. für Kaffee, Tee und Kakao.",
    "We stayed in San Deigo for a week.",
    "Sehr geehrte Frau Bürgermeisterin, sehr geehrte Damen und Herren,",
]


# The written forms of identity document, bank and phone cues: "Nr.", "Nr.:",
# "No.", "Number:", "#" after a blank, abbreviations, spelled-out words, and
# numbers printed in groups or in brackets.
CUE_FORMS = [
    "Bitte legen Sie Ihren Personalausweis Nr. [[ID_CARD|LZ6311T47]] im Original vor.",
    "Reisepass Nr.: [[ID_CARD|C8R2NFJ5T]] (gültig bis [[DATE|14.08.2031]])",
    "Führerschein Nr. [[ID_CARD|B0720AB1X51]], Klasse B, Ausweis Nummer [[ID_CARD|T22000129]].",
    "Driver License Number: [[ID_CARD|D4821937]]\nDL#: [[ID_CARD|Y8841207]]",
    "Passport No. [[ID_CARD|X71048823]] was scanned at check-in; driving licence no: [[ID_CARD|MORGA753116SM9IJ]].",
    "Bankleitzahl: [[BANK_ACCOUNT|200 505 50]]\nKontonummer: [[BANK_ACCOUNT|12 345 678]]",
    "Bitte überweisen Sie den Betrag auf Konto-Nr. [[BANK_ACCOUNT|1234 5678]], Bankleitzahl [[BANK_ACCOUNT|370 400 44]].",
    "Sort Code: [[BANK_ACCOUNT|20 45 77]]\nA/C No. [[BANK_ACCOUNT|41536278]]",
    "Please credit a/c [[BANK_ACCOUNT|41536278]], sort code [[BANK_ACCOUNT|20-45-77]], by Friday.",
    "Phone: [[PHONE|503.284.1170]]\nFax: [[PHONE|503.284.1171]]",
    "Für Rückfragen erreichen Sie mich unter Tel. ([[PHONE|0761 45 33 92]]).",
    "Rückruf erbeten (Tel. [[PHONE|(0761) 45 33 92]], ab 9 Uhr).",
    "Contact: [[PHONE|503.284.1172]]",
    "Reach me at [[PHONE|503.284.1173]] or by WhatsApp [[PHONE|+44 7700 900789]].",
    "Kontakt: [[PHONE|+49 761 45 33 93]]; SMS an [[PHONE|+43 664 1234567]].",
    "Mobil erreichbar unter [[PHONE|503 284 1174]]",
]

# Common nouns that share a spelling with a place ("Mitte", "Ende", "Sinn")
# beside real places.
PLACE_NOUNS = [
    "Die Unterlagen reichen wir bis Mitte März nach; das Büro in [[LOCATION|Hannover]] ist informiert.",
    "Nach Ende der Probezeit wechselt sie an den Standort [[LOCATION|Bremen]].",
    "Aus Sinn und Zweck der Vorschrift folgt, dass der Umzug nach [[LOCATION|Kassel]] zumutbar war.",
    "Bis Ende 2025 gilt der Vertrag, danach übernimmt die Niederlassung in [[LOCATION|Dortmund]].",
    "Zur Mitte des Jahres zieht das Team von [[LOCATION|Bonn]] nach [[LOCATION|Essen]].",
    "Anfang Mai, spätestens Ende Juni, melden wir uns aus [[LOCATION|Wien]].",
    "Der Sinn dieser Regel erschließt sich erst am Ende des Verfahrens.",
    "Die Lieferung aus [[LOCATION|Essen]] und [[LOCATION|Bochum]] traf Mitte Oktober ein.",
]

# Names after office words of every form, with particles, in greeting lines,
# family name first, as speakers in capitals; and the look-alikes beside them:
# letter abbreviations of court decisions, roads named after people, a chat's
# system roles, a learnt family name that is a town.
NAME_FORMS = [
    "Sehr geehrte Frau Oberamtsrätin [[PERSON|Gerlinde Pfannkuch]], vielen Dank für Ihr Schreiben.",
    "Herr Kreisbrandmeister [[PERSON|Zöllner]] hat die Übung geleitet.",
    "Die Stellungnahme von Frau Beauftragte [[PERSON|Hinrichsen]] liegt bei.",
    "Herr Schulleiter [[PERSON|Bredemeier]] und Frau Konrektorin [[PERSON|Ahlgrimm]] laden ein.",
    "Dear Councillor [[PERSON|Ashworth]], thank you for raising the matter.",
    "Sergeant [[PERSON|Mulholland]] took the statement at the station.",
    "Sehr geehrter Herr [[PERSON|von Hardenberg]], wir bestätigen den Termin.",
    "Mrs [[PERSON|van Leeuwen]] and Mr [[PERSON|O'Sullivan]] signed the lease.",
    "Hallo [[PERSON|Jannik]], [[PERSON|Frieda]] und [[PERSON|Malte]] bringen den Kuchen mit.",
    "Afternoon [[PERSON|Harriet]], [[PERSON|Oliver Pennington]] here about the invoice.",
    "Es unterschrieben [[PERSON|Tanaka Yuki]] und [[PERSON|Kim Minseo]] für die Gesellschaft.",
    "Die Kündigung ist z. B. nach a. A. Preis unwirksam, so u. a. die h. M.",
    "Unser Büro liegt in der [[ADDRESS|Goetheallee 14]], gegenüber dem Park.",
    "[[PERSON|ASHCROFT]]: Ich eröffne die Sitzung.\n[[PERSON|WHITTAKER]]: Danke, ich berichte kurz.",
    "[14:22] Support: Ihr Ticket wurde geschlossen.",
    "Herr [[PERSON|Gerold Werne]] schrieb uns. Die Filiale in [[LOCATION|Werne]] ist geschlossen; [[PERSON|Werne]] bat um Antwort.",
]

# Codes shaped like personal numbers: product, model, catalogue and
# spare-part numbers, vouchers, cards and keys, pages of a citation, article
# columns of a CSV export, ledger accounts of bookkeeping beside a booking word.
LOOKALIKE_CODES = [
    ("product_number", "Das Ersatzteil 512-34-8876 ist wieder lieferbar, das Bauteil 219 09 9999 nicht."),
    ("product_number", "Product 536-22-1984 is out of stock; SKU 401-35-2277 ships next week."),
    ("voucher", "Ihr Gutscheincode SP482913B ist bis Ende Mai gültig."),
    ("voucher", "Use voucher JG103728A or coupon code AB 12 34 56 C at checkout."),
    ("article_column", "Artikelnummer;Bezeichnung;Menge\nAB123456C;Kugellager;4\n512-34-8876;Dichtung;10\n"),
    ("article_column", "SKU,Product,Price\nJG 10 37 28 A,Pump,49.00\n"),
    ("ledger_account", "Die Miete wird auf Konto 84000 gebucht, die Kaution auf Konto 17600."),
    ("ledger_account", "Posted to account 40010; the offset goes to account 12000."),
    ("ledger_account", "Konto 620000 (Löhne und Gehälter) im Soll, Gegenbuchung auf Konto 180000."),
    ("ledger_account", "Revenue from consulting is booked to account 4400100; travel expenses to account 6650200."),
    ("model_number", "Das Modell mit der Modellnummer 318-42-7765 ersetzt den Typ 402-19-3381."),
    ("catalogue_number",
     "Im Herbstkatalog steht es unter Katalog-Nr. 233-61-0457, im Webshop unter catalogue no. 233 61 0457."),
    ("card_number", "Your e-gift card 455-28-1093 is active; die Kundenkarte 455-28-1094 wurde gesperrt."),
    ("product_key", "Aktivierungsschlüssel KP 73 19 04 B, license key MR 55 20 71 C"),
    ("page_reference",
     "Ausführlich dazu der Kommentar, S. 245-61-3308; ähnlich die Festschrift, Seite 302 17 4411."),
    ("article_number", "Artikelnummer der Ersatzbatterie: 367-08-2219; item number of the charger: 367-08-2220"),
]


def unmark(text: str):
    entities = []
    out = []
    pos = 0  # code points written so far
    last = 0
    for m in MARK.finditer(text):
        chunk = text[last:m.start()]
        out.append(chunk)
        pos += len(chunk)
        surface = m.group(2)
        entities.append({"start": pos, "end": pos + len(surface), "type": m.group(1)})
        out.append(surface)
        pos += len(surface)
        last = m.end()
    out.append(text[last:])
    plain = "".join(out)
    assert "[[" not in plain and "]]" not in plain, plain
    return plain, entities


def write(name: str, docs):
    with open(HERE / f"{name}.jsonl", "w", encoding="utf-8") as f:
        for doc in docs:
            kind = None
            if isinstance(doc, tuple):
                kind, doc = doc
            plain, entities = unmark(doc.format(**N))
            row = {"text": plain, "entities": entities}
            if kind:
                row["kind"] = kind
            f.write(json.dumps(row, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    N["VAT1"] = "13657998" + mod11_10("13657998")
    write("de_letters", DE_LETTERS)
    write("en_letters", EN_LETTERS)
    write("de_court", DE_COURT)
    write("en_records", EN_RECORDS)
    write("en_persons", EN_PERSONS)
    write("en_identity", EN_IDENTITY)
    write("de_identity", DE_IDENTITY)
    write("places", PLACES)
    write("lookalikes", LOOKALIKES)
    write("person_mentions", PERSON_MENTIONS)
    write("person_rules", PERSON_RULES)
    write("cue_forms", CUE_FORMS)
    write("place_nouns", PLACE_NOUNS)
    write("name_forms", NAME_FORMS)
    write("lookalikes_codes", LOOKALIKE_CODES)
