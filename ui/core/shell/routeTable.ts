// Every protected route and the screen module that shows it; the public ones belong to the sign-in module.
export interface ProtectedRoute {
  path: string;
  screen: string;
}

export const PROTECTED_ROUTES: readonly ProtectedRoute[] = [
  ['/dashboard', 'Dashboard'],
  ['/bills', 'Bills'],
  ['/consumptions', 'Consumptions'],
  ['/admin/apartments', 'Apartments'],
  ['/admin/apartment-parameters', 'ApartmentParameters'],
  ['/admin/providers', 'ProviderInvoices'],
  ['/admin/bulk-readings', 'MeterReadings'],
  ['/finance/cash-register', 'CashRegister'],
  ['/finance/receipts', 'Receipts'],
  ['/messages', 'Messages'],
  ['/documents', 'Documents'],
  ['/polls', 'Polls'],
  ['/admin/members', 'Members'],
  ['/reports-debtors', 'Debtors'],
  ['/admin/generate-bills', 'GenerateBills'],
  ['/admin/expense-columns', 'ExpenseColumns'],
  ['/admin/distribution', 'Distribution'],
  ['/admin/apartment-groups', 'ApartmentGroups'],
  ['/admin/analytics', 'Analytics'],
  ['/accounting/reports', 'AccountingReports'],
  ['/accounting/periods', 'AccountingPeriods'],
  ['/finance/journal', 'Journal'],
  ['/finance/funds', 'Funds'],
  ['/admin/penalties', 'Penalties'],
  ['/committee', 'Committee'],
  ['/maintenance', 'Maintenance'],
  ['/admin/notice-board', 'NoticeBoard'],
  ['/admin/building-registry', 'BuildingRegistry'],
  ['/admin/provider-payments', 'ProviderPayments'],
  ['/admin/reconciliation', 'Reconciliation'],
  ['/meetings', 'Meetings'],
  ['/admin/resolutions', 'Resolutions'],
  ['/admin/employees', 'Employees'],
  ['/admin/inventory', 'Inventory'],
  ['/admin/budget', 'Budget'],
  ['/admin/payment-demands', 'PaymentDemands'],
  ['/admin/payment-plans', 'PaymentPlans'],
  ['/admin/legal-cases', 'LegalCases'],
  ['/my-analytics', 'MyAnalytics'],
  ['/submit-reading', 'ResidentReadings'],
  ['/admin/readings-review', 'ReadingReview'],
  ['/ai-assistant', 'AiAssistant'],
  ['/ai-operator', 'AiOperator'],
  ['/admin/person-declaration', 'PersonDeclaration'],
  ['/admin/document-templates', 'DocumentTemplates'],
  ['/admin/fiscal-declarations', 'FiscalDeclarations'],
  ['/admin/subsidies', 'Subsidies'],
  ['/accounting/audit-log', 'AuditLog'],
  ['/accounting/efactura', 'EFactura'],
  ['/accounting/efactura-spsv', 'EfacturaSpsv'],
  ['/accounting/committee-report', 'CommitteeReport'],
  ['/resident-home', 'ResidentHome'],
  ['/admin/anomaly-alerts', 'AnomalyAlerts'],
  ['/ag-consultations', 'AgConsultation'],
  ['/admin/forecast', 'Forecast'],
  ['/associations-health', 'AssociationsHealth'],
  ['/admin/ai-usage', 'AiUsage'],
  ['/admin/whatsapp-connection', 'WhatsAppConnection'],
  ['/admin/gmail-connection', 'GmailConnection'],
  ['/admin/handover', 'Handover'],
  ['/benchmark', 'Benchmark'],
  ['/carte-tehnica', 'Equipment'],
  ['/admin/ai-audit', 'AiAudit'],
  ['/admin/invoice-intake', 'InvoiceIntake'],
  ['/admin/settings', 'AssociationSettings'],
  ['/expense-claims', 'ExpenseClaims'],
  ['/finance/income', 'Income'],
  ['/finance/heat-distribution', 'HeatDistribution'],
  ['/accounting/bank-export', 'BankExport'],
  ['/accounting/invoice-issuance', 'InvoiceIssuance'],
  ['/parking', 'Parking'],
  ['/emergency-contacts', 'EmergencyContacts'],
  ['/maintenance-calendar', 'MaintenanceCalendar'],
  ['/finance/bank-accounts', 'BankAccounts'],
  ['/finance/bank-connections', 'BankConnections'],
  ['/admin/distributor-readings', 'DistributorReadings'],
  ['/profile', 'Profile'],
].map(([path, screen]) => ({ path, screen }));

export const PROFILE_TITLE = 'Setările mele';

/** The screen that shows a path: the route equal to it, else the longest route it continues below a "/"
 *  (the router mounts every route with everything under it); null when no route takes the path. */
export function screenForPath(path: string): string | null {
  let best: ProtectedRoute | null = null;
  for (const route of PROTECTED_ROUTES) {
    if (path !== route.path && !path.startsWith(route.path + '/')) continue;
    if (!best || route.path.length > best.path.length) best = route;
  }
  return best?.screen ?? null;
}
